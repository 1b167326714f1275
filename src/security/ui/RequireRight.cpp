/*
 * Tests one right through Services; when it is missing, it shows kNoRightMessage to the operator
 * and returns false.
 */
#include "security/ui/RequireRight.h"

#include "core/Prompter.h"
#include "security/Services.h"

namespace qm {

bool RequireRight(Services& services, Right right, QWidget* parent)
{
    if (services.HasRight(right))
        return true;
    services.prompter().inform(parent, kNoRightMessage, QStringLiteral("提示"));
    return false;
}

} // namespace qm
