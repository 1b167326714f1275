/*
 * Works out which main-window commands, separators, menus, tool buttons and group-bar groups to
 * hide for an operator. It checks the operator's rights against a fixed command-to-right table,
 * then hides each container once every command it groups is hidden. Separately, it turns settings
 * 1138 to 1142 into enabled flags for five commands. Both functions return an empty result for a
 * super-user.
 */
#include "security/MenuRights.h"

#include "security/OperatorSession.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

namespace qm {

const QList<CommandRight>& MenuCommandRights()
{
    // The function-local static is built once on first use and returned by reference on every call
    // after that.
    static const QList<CommandRight> list = {
        {QStringLiteral("Act_CoInfo"), Rights::CompanyInfo},
        {QStringLiteral("Act_SysSet"), Rights::SystemParameters},
        {QStringLiteral("Act_PrintStyle"), Rights::PrintStyles},
        {QStringLiteral("Act_SysLog"), Rights::SysLogView},
        {QStringLiteral("Act_ChangePWD"), Rights::ChangePassword},
        {QStringLiteral("Act_User"), Rights::UsersView},
        {QStringLiteral("Act_UserRight"), Rights::UserRights},
        {QStringLiteral("Act_DataBackup"), Rights::DataBackup},
        {QStringLiteral("Act_DataRecovery"), Rights::DataRecovery},
        {QStringLiteral("Act_SysInit"), Rights::SystemInit},
        {QStringLiteral("Act_Compression"), Rights::CompactDatabase},
        {QStringLiteral("Act_Class"), Rights::ProductClassesView},
        {QStringLiteral("Act_Product"), Rights::ProductsView},
        {QStringLiteral("Act_Client"), Rights::CustomersView},
        {QStringLiteral("Act_Options"), Rights::OtherDataView},
        {QStringLiteral("Act_BaseSMS"), Rights::SmsPhrasesView},
        {QStringLiteral("Act_Sales"), Rights::NotesView},
        {QStringLiteral("Act_SalesParam"), Rights::NoteParameters},
        {QStringLiteral("Act_SMSSend"), Rights::SmsSend},
        {QStringLiteral("Act_SMSInfo"), Rights::SmsSettings},
        {QStringLiteral("Act_SMSSendQuery"), Rights::SmsSendLogView},
        {QStringLiteral("Act_SaleReport"), Rights::SalesReports},
    };
    return list;
}

MenuRightsResult ApplyMenuRights(const OperatorSession& op)
{
    MenuRightsResult r;
    // An empty result hides nothing, which leaves every command as it is.
    if (op.superUser)
        return r;
    // Any command not in MenuCommandRights is never placed in hiddenCommands.
    for (const CommandRight& c : MenuCommandRights()) {
        if (!op.has(c.right))
            r.hiddenCommands.insert(c.command);
    }
    // This is true only when every listed command is hidden. For example, hiding Act_ChangePWD and
    // Act_User while Act_UserRight remains keeps the separator.
    const auto allHidden = [&r](std::initializer_list<const char*> commands) {
        for (const char* c : commands) {
            if (!r.hiddenCommands.contains(QLatin1String(c)))
                return false;
        }
        return true;
    };

    r.hideSeparatorAfterUserRight = allHidden({"Act_ChangePWD", "Act_User", "Act_UserRight"});
    // The tool button depends on its own set of three commands, which differs from the separator's
    // set by Act_CoInfo.
    r.hideToolButton4 = allHidden({"Act_CoInfo", "Act_ChangePWD", "Act_User"});
    // The group goes with the maintenance commands even when the first
    // commands of the group remain: they stay in the menu.
    r.hideSeparatorBeforeRelogin = allHidden({"Act_DataBackup", "Act_DataRecovery", "Act_SysInit", "Act_Compression"});
    // The group-bar group and the separator follow the same four commands.
    r.hideGroupSystem = r.hideSeparatorBeforeRelogin;

    // The menu and the group go only when all five master-data commands are hidden; the tool
    // button needs just the client and product commands.
    r.hideMenuMaster = allHidden({"Act_Class", "Act_Product", "Act_Client", "Act_Options", "Act_BaseSMS"});
    r.hideGroupMaster = r.hideMenuMaster;
    r.hideToolButton7 = allHidden({"Act_Client", "Act_Product"});

    // Batch sign-back alone does not keep the menu: it follows a setting, not a right.
    r.hideMenuSales = allHidden({"Act_Sales", "Act_SalesParam", "Act_SMSSend", "Act_SMSInfo", "Act_SMSSendQuery"});
    r.hideGroupSales = r.hideMenuSales;
    // Act_SaleReport counts for this tool button and for the reports menu, but not for the sales
    // menu above.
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
    // The settings are read once into a map; an ID missing from the map is looked up as an empty
    // string.
    const QMap<int, QString> all = settings.all();
    const QList<QPair<int, QString>> switches = {
        {1138, QStringLiteral("Act_BatchBack")},   {1139, QStringLiteral("Act_SysInit")},
        {1140, QStringLiteral("Act_SysLog")},      {1141, QStringLiteral("Act_PrintStyle")},
        {1142, QStringLiteral("Act_Compression")},
    };
    // Every one of the five commands gets an entry, so the main window can set each one on or off
    // explicitly.
    for (const auto& [id, command] : switches)
        result.insert(command, SettingValue::isOn(all.value(id)));
    return result;
}

} // namespace qm
