#include "security/MenuRights.h"

#include "security/OperatorSession.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

namespace qm {

const QList<CommandRight>& MenuCommandRights()
{
    using M = RightsModule;
    static const QList<CommandRight> list = {
        {QStringLiteral("Act_CoInfo"), M::System, 3},
        {QStringLiteral("Act_SysSet"), M::System, 6},
        {QStringLiteral("Act_PrintStyle"), M::System, 8},
        {QStringLiteral("Act_SysLog"), M::System, 13},
        {QStringLiteral("Act_ChangePWD"), M::System, 17},
        {QStringLiteral("Act_User"), M::System, 19},
        {QStringLiteral("Act_UserRight"), M::System, 24},
        {QStringLiteral("Act_DataBackup"), M::System, 26},
        {QStringLiteral("Act_DataRecovery"), M::System, 28},
        {QStringLiteral("Act_SysInit"), M::System, 30},
        {QStringLiteral("Act_Compression"), M::System, 32},
        {QStringLiteral("Act_Class"), M::Master, 3},
        {QStringLiteral("Act_Product"), M::Master, 8},
        {QStringLiteral("Act_Client"), M::Master, 15},
        {QStringLiteral("Act_Options"), M::Master, 22},
        {QStringLiteral("Act_BaseSMS"), M::Master, 27},
        {QStringLiteral("Act_Sales"), M::Sales, 3},
        {QStringLiteral("Act_SalesParam"), M::Sales, 13},
        {QStringLiteral("Act_SMSSend"), M::Sales, 15},
        {QStringLiteral("Act_SMSInfo"), M::Sales, 17},
        {QStringLiteral("Act_SMSSendQuery"), M::Sales, 19},
        {QStringLiteral("Act_SaleReport"), M::Sales, 24},
    };
    return list;
}

QString RightsOf(const OperatorSession& op, RightsModule module)
{
    switch (module) {
    case RightsModule::System: return op.rightsSystem;
    case RightsModule::Master: return op.rightsMaster;
    case RightsModule::Sales: break;
    }
    return op.rightsSales;
}

MenuRightsResult ApplyMenuRights(const OperatorSession& op)
{
    MenuRightsResult r;
    if (op.superUser)
        return r;
    for (const CommandRight& c : MenuCommandRights()) {
        const QString rights = RightsOf(op, c.module);
        if (!(c.position <= rights.size() && rights.at(c.position - 1) == QLatin1Char('1')))
            r.hiddenCommands.insert(c.command);
    }
    const auto allHidden = [&r](std::initializer_list<const char*> commands) {
        for (const char* c : commands) {
            if (!r.hiddenCommands.contains(QLatin1String(c)))
                return false;
        }
        return true;
    };

    r.hideSeparatorAfterUserRight = allHidden({"Act_ChangePWD", "Act_User", "Act_UserRight"});
    r.hideToolButton4 = allHidden({"Act_CoInfo", "Act_ChangePWD", "Act_User"});
    // The group goes with the maintenance commands even when the first
    // commands of the group remain: they stay in the menu.
    r.hideSeparatorBeforeRelogin = allHidden({"Act_DataBackup", "Act_DataRecovery", "Act_SysInit", "Act_Compression"});
    r.hideGroupSystem = r.hideSeparatorBeforeRelogin;

    r.hideMenuMaster = allHidden({"Act_Class", "Act_Product", "Act_Client", "Act_Options", "Act_BaseSMS"});
    r.hideGroupMaster = r.hideMenuMaster;
    r.hideToolButton7 = allHidden({"Act_Client", "Act_Product"});

    // Batch sign-back alone does not keep the menu: it follows a setting, not a right.
    r.hideMenuSales = allHidden({"Act_Sales", "Act_SalesParam", "Act_SMSSend", "Act_SMSInfo", "Act_SMSSendQuery"});
    r.hideGroupSales = r.hideMenuSales;
    r.hideToolButton10 = allHidden({"Act_Sales", "Act_SaleReport"});
    r.hideMenuReports = allHidden({"Act_SaleReport"});
    r.hideGroupReports = r.hideMenuReports;
    return r;
}

QMap<QString, bool> LoginCommandSwitches(const OperatorSession& op, const Settings& settings)
{
    QMap<QString, bool> result;
    if (op.superUser)
        return result;
    const QMap<int, QString> all = settings.all();
    const QList<QPair<int, QString>> switches = {
        {1138, QStringLiteral("Act_BatchBack")},   {1139, QStringLiteral("Act_SysInit")},
        {1140, QStringLiteral("Act_SysLog")},      {1141, QStringLiteral("Act_PrintStyle")},
        {1142, QStringLiteral("Act_Compression")},
    };
    for (const auto& [id, command] : switches)
        result.insert(command, SettingValue::isOn(all.value(id)));
    return result;
}

} // namespace qm
