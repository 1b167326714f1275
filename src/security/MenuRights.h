#pragma once

#include "security/Rights.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace qm {

class Settings;
struct OperatorSession;

// A command of the main window that an operator sees only with one right.
struct CommandRight {
    QString command; // the action's objectName, "Act_CoInfo"
    Right right;
};

// The commands that follow a right, in menu order.
const QList<CommandRight>& MenuCommandRights();

// What the main window hides for an operator: the commands without their
// right, and the separators, menus and group-bar groups left with nothing
// to offer. The main window applies it by objectName.
struct MenuRightsResult {
    QSet<QString> hiddenCommands;             // "Act_CoInfo", ...
    bool hideSeparatorAfterUserRight = false; // menu separator after "用户授权(&T)"
    bool hideToolButton4 = false;
    bool hideSeparatorBeforeRelogin = false; // separator before "重新登录(&Y)"
    bool hideGroupSystem = false;            // group-bar group "系统管理"
    bool hideMenuMaster = false;             // menu "基础资料(&Y)"
    bool hideGroupMaster = false;            // group "基础资料"
    bool hideToolButton7 = false;
    bool hideMenuSales = false;  // menu "送货管理(&X)"
    bool hideGroupSales = false; // group "送货管理"
    bool hideToolButton10 = false;
    bool hideMenuReports = false;  // menu "报表中心(&W)"
    bool hideGroupReports = false; // group "报表中心"
};

// A super-user keeps everything.
MenuRightsResult ApplyMenuRights(const OperatorSession& op);

// The five commands that the system parameters offer to ordinary operators
// or not (settings 1138-1142, "Y" enables), by objectName. Empty for a
// super-user, whose commands stay as they are.
QMap<QString, bool> LoginCommandSwitches(const OperatorSession& op, const Settings& settings);

} // namespace qm
