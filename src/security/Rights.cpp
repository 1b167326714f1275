/*
 * Tests one character of a rights string, counting positions from 1.
 */
#include "security/Rights.h"

namespace qm {

bool RightsStringGrants(const QString& rights, int position)
{
    return position >= 1 && position <= rights.size() && rights.at(position - 1) == QLatin1Char('1');
}

} // namespace qm
