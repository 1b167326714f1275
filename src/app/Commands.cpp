/*
 * Holds the main window's fixed tables of commands, menu bar, group bar and tool bar, each built
 * once on first call as a function-local static and returned by reference. The tables are tied
 * together only by name strings: menu items, group entries and tool bar entries refer to the names
 * in the command list, and those names are also the keys that RegisterAppWindows uses for its
 * factories. Renaming a command therefore means changing every table and its factory together.
 */
#include "app/Commands.h"

namespace qm {

const QList<CommandSpec>& mainCommands()
{
    using M = OpenMode;
    // Fields are name, caption, shortcut, open mode, whether opening is logged, and whether the
    // window takes the caption as its title. For example, Act_Exit is bound to Esc, handled by the
    // main window itself, and not logged.
    static const QList<CommandSpec> commands = {
        {"Act_CoInfo", "公司信息", "", M::Modal, true, false},
        {"Act_SysSet", "系统参数设置", "", M::Modal, true, false},
        {"Act_PrintStyle", "打印样式设计", "", M::Modal, true, false},
        {"Act_SysLog", "系统日志查询", "", M::SingleInstance, true, false},
        {"Act_ChangePWD", "更改密码", "", M::Modal, false, false},
        {"Act_User", "用户管理", "", M::SingleInstance, true, false},
        {"Act_UserRight", "用户授权", "", M::SingleInstance, true, false},
        {"Act_DataBackup", "数据备份", "", M::Modal, true, false},
        {"Act_DataRecovery", "数据恢复", "", M::Modal, true, false},
        {"Act_SysInit", "系统初始化", "", M::Modal, true, false},
        {"Act_Compression", "压缩整理数据库", "", M::Custom, false, false},
        {"Act_LogOut", "重新登录", "", M::Custom, false, false},
        {"Act_Exit", "退出系统", "Esc", M::Custom, false, false},
        {"Act_Class", "产品类别", "", M::Modal, true, true},
        {"Act_Product", "产品资料", "", M::Modal, true, true},
        {"Act_Client", "客户资料", "", M::Modal, true, true},
        {"Act_Sales", "送货开单", "", M::Modal, true, true},
        {"Act_SaleReport", "送货报表", "", M::Modal, true, true},
        {"Act_Word", "&Office Word", "", M::Custom, false, false},
        {"Act_Excel", "O&ffice Excel", "", M::Custom, false, false},
        {"Act_Calc", "计算器", "", M::Custom, false, false},
        {"Act_Note", "记事本", "", M::Custom, false, false},
        {"Action16", "使用帮助", "", M::Custom, false, false},
        {"Act_Screencap", "快速截图", "Ctrl+Alt+Q", M::Custom, false, false},
        {"Act_Lock", "系统锁屏", "Ctrl+Alt+L", M::Custom, false, false},
        {"Action20", "联系我们", "", M::Modal, false, false},
        {"Act_Options", "其他资料", "", M::Modal, true, false},
        {"Act_BatchBack", "批量签回", "", M::Modal, true, false},
        {"Act_SalesParam", "送货单参数设置", "", M::Modal, true, true},
        {"Act_BaseSMS", "短信常用短语", "", M::Modal, true, false},
        {"Act_SMSSend", "短信发送", "", M::Modal, true, false},
        {"Act_SMSInfo", "短信功能设置", "", M::Modal, true, false},
        {"Act_SMSSendQuery", "短信发送查询", "", M::Modal, true, false},
        {"Act_Show", "屏幕分辨率设置", "", M::Custom, false, false},
        {"Act_Calendar", "万年历", "", M::SingleInstance, false, false},
        {"Act_ZipCode", "邮政编码查询", "", M::Modal, false, false},
        {"Act_CardNO", "身份证号查询", "", M::Modal, false, false},
        {"Act_Desktop", "创建桌面快捷方式", "", M::Custom, false, false},
    };
    return commands;
}

const QList<MenuSpec>& mainMenus()
{
    // An item's text after '|' can differ from the command's caption; here it adds the menu
    // mnemonic. A bare "-" is a plain separator, while some separators carry a name after the
    // dash. The trailing true on the help menu sets it hidden.
    static const QList<MenuSpec> menus = {
        {"Menu_System",
         "系统管理(&Z)",
         {"Act_CoInfo|公司信息(&N)", "Act_SysSet|系统参数设置(&O)", "Act_PrintStyle|打印样式设计(&P)",
          "Act_SysLog|系统日志查询(&Q)", "-", "Act_ChangePWD|更改密码(&R)", "Act_User|用户管理(&S)",
          "Act_UserRight|用户授权(&T)", "-Separator_AfterUserRight", "Act_DataBackup|数据备份(&U)",
          "Act_DataRecovery|数据恢复(&V)", "Act_SysInit|系统初始化(&W)", "Act_Compression|压缩整理数据库(&X)",
          "-Separator_BeforeLogOut", "Act_LogOut|重新登录(&Y)", "Act_Exit|退出系统(&Z)"}},
        {"Menu_Master",
         "基础资料(&Y)",
         {"Act_Class|产品类别(&V)", "Act_Product|产品资料(&W)", "Act_Client|客户资料(&X)", "Act_Options|其他资料(&Y)",
          "Act_BaseSMS|短信常用短语(&Z)"}},
        {"Menu_Sales",
         "送货管理(&X)",
         {"Act_Sales|送货开单(&U)", "Act_BatchBack|批量签回(&V)", "Act_SalesParam|送货单参数设置(&W)",
          "Act_SMSSend|短信发送(&X)", "Act_SMSInfo|短信功能设置(&Y)", "Act_SMSSendQuery|短信发送查询(&Z)"}},
        {"Menu_Reports", "报表中心(&W)", {"Act_SaleReport|送货报表(&Z)"}},
        {"Menu_Tools",
         "辅助工具(&V)",
         {"Act_Word|Office Word(&O)", "Act_Excel|Office Excel(&P)", "Act_Calc|计算器(&Q)", "Act_Note|记事本(&R)",
          "Act_Calendar|万年历(&S)", "Act_Screencap|快速截图(&T)", "Act_Lock|系统锁屏(&U)",
          "Act_Show|屏幕分辨率设置(&W)", "Act_ZipCode|邮政编码查询(&X)", "Act_CardNO|身份证号查询(&Y)",
          "Act_Desktop|创建桌面快捷方式(&Z)"}},
        {"Menu_Help", "帮助(&U)", {"-", "Action16|使用帮助(&T)", "-", "Action20|联系我们(&Z)"}, true},
    };
    return menus;
}

const QList<GroupSpec>& mainGroups()
{
    // The boolean is openAtStart: only the sales and system groups begin open. Act_Calendar and
    // the tool commands belong to no group.
    static const QList<GroupSpec> groups = {
        {"Group_Sales",
         "送货管理",
         true,
         {"Act_Sales", "Act_BatchBack", "Act_SalesParam", "Act_SMSSend", "Act_SMSInfo", "Act_SMSSendQuery"}},
        {"Group_Master", "基础资料", false, {"Act_Class", "Act_Product", "Act_Client", "Act_Options", "Act_BaseSMS"}},
        {"Group_Reports", "报表中心", false, {"Act_SaleReport"}},
        {"Group_System",
         "系统管理",
         true,
         {"Act_CoInfo", "Act_SysSet", "Act_PrintStyle", "Act_SysLog", "Act_ChangePWD", "Act_User", "Act_UserRight",
          "Act_DataBackup", "Act_DataRecovery", "Act_SysInit", "Act_Compression", "Act_LogOut", "Act_Exit"}},
    };
    return groups;
}

const QList<const char*>& mainToolBar()
{
    // ToolButton4, ToolButton7 and ToolButton10 are named separators between the command buttons;
    // the rest are command names.
    static const QList<const char*> items = {"Act_CoInfo", "Act_ChangePWD", "Act_User", "ToolButton4",
                                             "Act_Product", "Act_Client", "ToolButton7", "Act_SMSSend",
                                             "Act_Sales", "Act_SaleReport", "ToolButton10", "Action16",
                                             "Act_Lock", "Act_LogOut", "Act_Exit"};
    return items;
}

} // namespace qm
