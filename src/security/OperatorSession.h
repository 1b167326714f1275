#pragma once

#include "security/Rights.h"

#include <QString>

namespace qm {

// The logged-in operator: identity, the three rights strings and the flags
// the windows consult. Filled once at login and kept by the main window.
struct OperatorSession {
    QString code;
    QString name;
    QString rightsSystem;   // A_XTWH
    QString rightsMaster;   // A_JCSJ
    QString rightsSales;    // A_XSGL
    bool lookSelf = false;  // A_LookSelf
    bool editSelf = false;  // A_EditSelf
    bool lookSell = false;  // A_LookSell
    bool lock = false;      // A_Lock
    bool superUser = false; // A_Flag

    // The rights string of one module.
    const QString& rights(RightsModule module) const;
    // A super-user holds every right; anybody else the rights whose
    // character is "1" in the module's string.
    bool has(Right right) const;
};

} // namespace qm
