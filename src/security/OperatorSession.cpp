/*
 * OperatorSession::has lets a super-user pass before RightsStringGrants reads the module's rights
 * string at the right's position.
 */
#include "security/OperatorSession.h"

namespace qm {

const QString& OperatorSession::rights(RightsModule module) const
{
    switch (module) {
    case RightsModule::System: return rightsSystem;
    case RightsModule::Master: return rightsMaster;
    case RightsModule::Sales: break;
    }
    return rightsSales;
}

bool OperatorSession::has(Right right) const
{
    return superUser || RightsStringGrants(rights(right.module), right.position);
}

} // namespace qm
