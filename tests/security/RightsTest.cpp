/*
 * Checks the rights model in layers. It covers how HasRight and RequireRight read one character of
 * an operator's rights string, and how ApplyMenuRights hides commands and tidies separators,
 * groups and tool buttons. It also checks how settings 1138 to 1142 switch commands at login, the
 * shape and named positions of the three rights trees, how RightsTicks loads and ticks a tree, and
 * the module rows of the template database. Rights strings are built with grant and handed to
 * plain OperatorSession values made by ordinary, so most tests need no database.
 */
#include "security/MenuRights.h"
#include "security/OperatorSession.h"
#include "security/RightsTree.h"
#include "security/Services.h"
#include "security/ui/RequireRight.h"
#include "store/DataStore.h"
#include "store/Settings.h"
#include "support/WindowTest.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// A rights string of `length` characters with "1" at the given positions.
QString grant(int length, std::initializer_list<int> positions)
{
    // Positions are 1-based and must not exceed length; grant(5, {2, 4}) gives "01010".
    QString s(length, QLatin1Char('0'));
    for (int p : positions)
        s[p - 1] = QLatin1Char('1');
    return s;
}

// Thirty-two ones cover every position of the system and master trees and more than the 24 of
// sales.
const QString kAll(32, QLatin1Char('1'));

// superUser is left at the type's default, which the menu tests show hides commands, so rights are
// really checked.
OperatorSession ordinary(const QString& system, const QString& master, const QString& sales)
{
    OperatorSession op;
    op.code = QStringLiteral("clerk");
    op.rightsSystem = system;
    op.rightsMaster = master;
    op.rightsSales = sales;
    return op;
}

// ---- HasRight and RequireRight -----------------------------------------

class HasRightTest : public test::WindowTest {};

TEST_P(HasRightTest, SuperUserPassesEveryTestSilently)
{
    // The fixture's operator is a super user. With the string cleared, even position 99, past any
    // tree, passes, and no prompt is shown.
    ASSERT_TRUE(services->operatorSession().superUser);
    services->operatorSession().rightsSystem.clear();
    for (int position : {1, 24, 99}) {
        EXPECT_TRUE(services->HasRight(Right{RightsModule::System, position}));
        EXPECT_TRUE(RequireRight(*services, Right{RightsModule::System, position}, nullptr));
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(HasRightTest, OrdinaryOperatorNeedsTheCharacterOfTheRightsOwnString)
{
    struct Case {
        const char* rights;
        int position;
        bool expected;
    };
    // Only the character '1' grants: position 4 of "101" lies past the string, position 0 has no
    // character, and 'x' is not '1'.
    const Case cases[] = {
        {"101", 1, true}, {"101", 2, false}, {"101", 3, true}, {"101", 4, false}, // beyond the string
        {"", 1, false},   {"1", 0, false},   {"1x1", 2, false},
    };
    for (RightsModule module : RightsTree::modules()) {
        for (const Case& c : cases) {
            // The other two strings grant everything: only the right's own string counts.
            QString strings[3] = {kAll, kAll, kAll};
            // Modules are numbered from 1, so module n's string sits at index n minus 1.
            strings[int(module) - 1] = QString::fromUtf8(c.rights);
            services->operatorSession() = ordinary(strings[0], strings[1], strings[2]);
            const Right right{module, c.position};
            SCOPED_TRACE(testing::Message() << "module " << int(module) << " '" << c.rights << "' @" << c.position);

            prompter.clear();
            EXPECT_EQ(services->HasRight(right), c.expected);
            // HasRight never prompts; RequireRight shows exactly one information prompt when it
            // refuses.
            EXPECT_TRUE(prompter.shown.isEmpty());
            EXPECT_EQ(RequireRight(*services, right, nullptr), c.expected);
            if (c.expected) {
                EXPECT_TRUE(prompter.shown.isEmpty());
            } else {
                ASSERT_EQ(prompter.shown.size(), 1);
                EXPECT_EQ(prompter.shown[0].message.text, QStringLiteral("您没有该操作权限！"));
                EXPECT_EQ(prompter.shown[0].message.caption, QStringLiteral("提示"));
                EXPECT_EQ(prompter.shown[0].message.icon, Prompter::Icon::Information);
            }
        }
    }
}

QM_ON_BOTH_ENGINES(HasRightTest);

// ---- ApplyMenuRights ---------------------------------------------------

bool nothingTidied(const MenuRightsResult& r)
{
    // True when none of the twelve tidying flags is set.
    return !r.hideSeparatorAfterUserRight && !r.hideToolButton4 && !r.hideSeparatorBeforeRelogin &&
           !r.hideGroupSystem && !r.hideMenuMaster && !r.hideGroupMaster && !r.hideToolButton7 &&
           !r.hideMenuSales && !r.hideGroupSales && !r.hideToolButton10 && !r.hideMenuReports &&
           !r.hideGroupReports;
}

TEST(MenuRights, SuperUserAndFullRightsHideNothing)
{
    OperatorSession super = ordinary({}, {}, {});
    super.superUser = true;
    const MenuRightsResult forSuper = ApplyMenuRights(super);
    EXPECT_TRUE(forSuper.hiddenCommands.isEmpty());
    EXPECT_TRUE(nothingTidied(forSuper));

    const MenuRightsResult full = ApplyMenuRights(ordinary(kAll, kAll, kAll));
    EXPECT_TRUE(full.hiddenCommands.isEmpty());
    EXPECT_TRUE(nothingTidied(full));
}

TEST(MenuRights, EmptySystemRightsHideTheWholeMaintenanceGroup)
{
    // Empty system rights hide all eleven maintenance commands and the separators, button and
    // group around them.
    const MenuRightsResult r = ApplyMenuRights(ordinary({}, kAll, kAll));
    const QSet<QString> system = {"Act_CoInfo",     "Act_SysSet",       "Act_PrintStyle", "Act_SysLog",
                                  "Act_ChangePWD",  "Act_User",         "Act_UserRight",  "Act_DataBackup",
                                  "Act_DataRecovery", "Act_SysInit",    "Act_Compression"};
    EXPECT_EQ(r.hiddenCommands, system);
    EXPECT_TRUE(r.hideSeparatorAfterUserRight);
    EXPECT_TRUE(r.hideToolButton4);
    EXPECT_TRUE(r.hideSeparatorBeforeRelogin);
    EXPECT_TRUE(r.hideGroupSystem);
    // The log-out and exit commands carry no right: they stay in the menu.
    EXPECT_FALSE(r.hiddenCommands.contains("Act_LogOut"));
    EXPECT_FALSE(r.hiddenCommands.contains("Act_Exit"));
    EXPECT_FALSE(r.hideMenuMaster || r.hideMenuSales || r.hideMenuReports || r.hideToolButton7 || r.hideToolButton10);
}

TEST(MenuRights, OnlyTheProductReadRightOfTheSavedExample)
{
    // What the rights window stores for "只读" under "产品资料" alone.
    const QString master = grant(32, {1, 7, 8});
    // Positions 1, 7 and 8 are the root, the 产品资料 group and its read right.
    const MenuRightsResult r = ApplyMenuRights(ordinary({}, master, {}));
    EXPECT_FALSE(r.hiddenCommands.contains("Act_Product"));
    for (const char* hidden : {"Act_Class", "Act_Client", "Act_Options", "Act_BaseSMS", "Act_Sales", "Act_SaleReport"})
        EXPECT_TRUE(r.hiddenCommands.contains(QLatin1String(hidden))) << hidden;
    // The master menu and group stay while one of their commands remains, but tool button 7 hides;
    // sales and reports go with all their commands.
    EXPECT_FALSE(r.hideMenuMaster);
    EXPECT_FALSE(r.hideGroupMaster);
    EXPECT_FALSE(r.hideToolButton7);
    EXPECT_TRUE(r.hideMenuSales);
    EXPECT_TRUE(r.hideToolButton10);
    EXPECT_TRUE(r.hideMenuReports);
}

TEST(MenuRights, EachCommandFollowsItsPositionOnly)
{
    // Granting only a command's own position must leave every other command hidden, so no command
    // shares a position with another.
    for (const CommandRight& c : MenuCommandRights()) {
        QString strings[3];
        strings[int(c.right.module) - 1] = grant(32, {c.right.position});
        const MenuRightsResult r = ApplyMenuRights(ordinary(strings[0], strings[1], strings[2]));
        EXPECT_EQ(r.hiddenCommands.size(), MenuCommandRights().size() - 1) << c.command.toStdString();
        EXPECT_FALSE(r.hiddenCommands.contains(c.command)) << c.command.toStdString();
    }
    // A string shorter than the position hides the command.
    const MenuRightsResult shortString = ApplyMenuRights(ordinary(QStringLiteral("111"), kAll, kAll));
    EXPECT_FALSE(shortString.hiddenCommands.contains("Act_CoInfo"));
    EXPECT_TRUE(shortString.hiddenCommands.contains("Act_SysSet"));
}

TEST(MenuRights, TidyingRules)
{
    using R = MenuRightsResult;
    struct Case {
        const char* only; // the one command left visible
        // Member pointer to the one flag that the case checks.
        bool R::*flag;
        bool hidden;
    };
    // Each case leaves one command visible and reads one flag. For example, Act_UserRight alone
    // keeps the separator after it but hides tool button 4, which Act_ChangePWD alone keeps.
    const Case cases[] = {
        {"Act_UserRight", &R::hideSeparatorAfterUserRight, false},
        {"Act_UserRight", &R::hideToolButton4, true},
        {"Act_ChangePWD", &R::hideToolButton4, false},
        {"Act_CoInfo", &R::hideSeparatorAfterUserRight, true},
        {"Act_CoInfo", &R::hideToolButton4, false},
        {"Act_CoInfo", &R::hideSeparatorBeforeRelogin, true},
        {"Act_CoInfo", &R::hideGroupSystem, true},
        {"Act_Compression", &R::hideSeparatorBeforeRelogin, false},
        {"Act_DataRecovery", &R::hideGroupSystem, false},
        {"Act_BaseSMS", &R::hideMenuMaster, false},
        {"Act_BaseSMS", &R::hideGroupMaster, false},
        {"Act_BaseSMS", &R::hideToolButton7, true},
        {"Act_Client", &R::hideToolButton7, false},
        {"Act_SaleReport", &R::hideMenuMaster, true},
        {"Act_SMSSendQuery", &R::hideMenuSales, false},
        {"Act_SMSSendQuery", &R::hideGroupSales, false},
        {"Act_SMSSendQuery", &R::hideToolButton10, true},
        {"Act_SMSSendQuery", &R::hideMenuReports, true},
        {"Act_Sales", &R::hideToolButton10, false},
        {"Act_SaleReport", &R::hideMenuSales, true},
        {"Act_SaleReport", &R::hideGroupSales, true},
        {"Act_SaleReport", &R::hideToolButton10, false},
        {"Act_SaleReport", &R::hideMenuReports, false},
        {"Act_SaleReport", &R::hideGroupReports, false},
        {"Act_Class", &R::hideGroupReports, true},
    };
    for (const Case& c : cases) {
        QString strings[3];
        for (const CommandRight& r : MenuCommandRights()) {
            if (r.command == QLatin1String(c.only))
                strings[int(r.right.module) - 1] = grant(r.right.position, {r.right.position});
        }
        const MenuRightsResult r = ApplyMenuRights(ordinary(strings[0], strings[1], strings[2]));
        // Confirms that exactly one command survived before the flag is judged.
        ASSERT_EQ(r.hiddenCommands.size(), MenuCommandRights().size() - 1) << c.only;
        EXPECT_EQ(r.*(c.flag), c.hidden) << "only " << c.only;
    }
}

// ---- Settings 1138-1142 ------------------------------------------------

class LoginCommandSwitchesTest : public test::EngineTest {};

TEST_P(LoginCommandSwitchesTest, OnlyExactlyYEnablesAndSuperUsersAreLeftAlone)
{
    Settings settings(*db);
    settings.setMany({{1138, "Y"}, {1139, "N"}, {1140, "y"}, {1141, ""}, {1142, "Y"}});
    const QMap<QString, bool> expected = {{"Act_BatchBack", true},
                                          {"Act_SysInit", false},
                                          {"Act_SysLog", false},
                                          {"Act_PrintStyle", false},
                                          {"Act_Compression", true}};
    // An operator with no rights still gets the full switch map, since rights play no part in it.
    // 1142 Y enables Act_Compression here.
    EXPECT_EQ(LoginCommandSwitches(ordinary({}, {}, {}), settings), expected);

    OperatorSession super = ordinary({}, {}, {});
    super.superUser = true;
    // A super user gets an empty map, so the window leaves those commands untouched.
    EXPECT_TRUE(LoginCommandSwitches(super, settings).isEmpty());
}

QM_ON_BOTH_ENGINES(LoginCommandSwitchesTest);

// ---- Trees -------------------------------------------------------------

TEST(RightsTree, ShapesAndPositions)
{
    const RightsTree& system = RightsTree::of(RightsModule::System);
    const RightsTree& master = RightsTree::of(RightsModule::Master);
    const RightsTree& sales = RightsTree::of(RightsModule::Sales);
    // The system and master trees have 32 nodes and sales has 24; each names the column its string
    // is kept in, and node 0 is the root named after the module.
    EXPECT_EQ(system.count(), 32);
    EXPECT_EQ(master.count(), 32);
    EXPECT_EQ(sales.count(), 24);
    EXPECT_EQ(system.column(), QStringLiteral("A_XTWH"));
    EXPECT_EQ(master.column(), QStringLiteral("A_JCSJ"));
    EXPECT_EQ(sales.column(), QStringLiteral("A_XSGL"));
    EXPECT_EQ(system.node(0).text, QStringLiteral("系统维护"));
    EXPECT_EQ(master.node(0).text, QStringLiteral("基础资料"));
    EXPECT_EQ(sales.node(0).text, QStringLiteral("送货管理"));

    struct Case {
        RightsModule module;
        const char* group;
        const char* right;
        int position;
    };
    // Positions are 1-based, and a right that the group lacks yields 0.
    const Case cases[] = {
        {RightsModule::System, "公司信息", "编辑", 4},       {RightsModule::System, "打印样式设计", "删除", 11},
        {RightsModule::System, "系统日志查询", "打印", 15},  {RightsModule::System, "用户管理", "新增", 20},
        {RightsModule::System, "用户管理", "删除", 22},      {RightsModule::System, "用户权限", "执行", 24},
        {RightsModule::System, "数据备份", "", 25},          {RightsModule::System, "压缩整理数据库", "执行", 32},
        {RightsModule::Master, "产品资料", "设计", 13},      {RightsModule::Master, "客户资料", "打印", 19},
        {RightsModule::Master, "其他资料", "删除", 25},      {RightsModule::Master, "短信常用短语", "设计", 32},
        {RightsModule::Sales, "送货开单", "批处理", 11},     {RightsModule::Sales, "送货单参数设置", "执行", 13},
        {RightsModule::Sales, "短信发送查询", "设计", 22},   {RightsModule::Sales, "送货报表统计", "执行", 24},
        {RightsModule::Sales, "送货开单", "设计", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RightsTree::of(c.module).position(QString::fromUtf8(c.group), QString::fromUtf8(c.right)), c.position)
            << c.group << " " << c.right;

    // Every command opens with its group's read or run right.
    for (const CommandRight& c : MenuCommandRights()) {
        // A command's node is found at its position minus one.
        const RightsTree::Node& n = RightsTree::of(c.right.module).node(c.right.position - 1);
        EXPECT_EQ(n.kind, RightsTree::Kind::Right) << c.command.toStdString();
        EXPECT_TRUE(n.text == QStringLiteral("只读") || n.text == QStringLiteral("执行")) << c.command.toStdString();
    }
    // Id 2 maps to the master tree, and an id past the three modules gives null.
    EXPECT_EQ(RightsTree::forId(4), nullptr);
    EXPECT_EQ(RightsTree::forId(2), &master);
}

// Each named right is the node of its tree that its name says.
TEST(RightsTree, NamedRightsSitOnTheirNodes)
{
    struct Case {
        Right right;
        const char* group;
        const char* node;
    };
    const Case cases[] = {
        {Rights::CompanyInfo, "公司信息", "只读"},         {Rights::SystemParameters, "系统参数设置", "执行"},
        {Rights::PrintStyles, "打印样式设计", "只读"},     {Rights::SysLogView, "系统日志查询", "只读"},
        {Rights::SysLogDelete, "系统日志查询", "删除"},    {Rights::SysLogPrint, "系统日志查询", "打印"},
        {Rights::ChangePassword, "更改密码", "执行"},      {Rights::UsersView, "用户管理", "只读"},
        {Rights::UserAdd, "用户管理", "新增"},             {Rights::UserEdit, "用户管理", "编辑"},
        {Rights::UserDelete, "用户管理", "删除"},          {Rights::UserRights, "用户权限", "执行"},
        {Rights::DataBackup, "数据备份", "执行"},          {Rights::DataRecovery, "数据恢复", "执行"},
        {Rights::SystemInit, "系统初始化", "执行"},        {Rights::CompactDatabase, "压缩整理数据库", "执行"},
        {Rights::ProductClassesView, "产品类别", "只读"},  {Rights::ProductsView, "产品资料", "只读"},
        {Rights::CustomersView, "客户资料", "只读"},       {Rights::OtherDataView, "其他资料", "只读"},
        {Rights::SmsPhrasesView, "短信常用短语", "只读"},  {Rights::NotesView, "送货开单", "只读"},
        {Rights::NoteNew, "送货开单", "新增"},             {Rights::NoteEdit, "送货开单", "编辑"},
        {Rights::NoteDelete, "送货开单", "删除"},          {Rights::NotePrint, "送货开单", "打印"},
        {Rights::NoteSignBack, "送货开单", "签回"},        {Rights::NotePaid, "送货开单", "收款"},
        {Rights::NoteVoid, "送货开单", "作废"},            {Rights::NoteBatch, "送货开单", "批处理"},
        {Rights::NoteParameters, "送货单参数设置", "执行"}, {Rights::SmsSend, "短信发送", "执行"},
        {Rights::SmsSettings, "短信功能设置", "执行"},     {Rights::SmsSendLogView, "短信发送查询", "只读"},
        {Rights::SalesReports, "送货报表统计", "执行"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RightsTree::of(c.right.module).position(QString::fromUtf8(c.group), QString::fromUtf8(c.node)),
                  c.right.position)
            << c.group << " " << c.node;
}

TEST(RightsTicks, LoadingTakesTheStringAsItIs)
{
    const RightsTree& master = RightsTree::of(RightsModule::Master);
    RightsTicks ticks(master);
    // Character 9 (新增 under 产品资料) without its 只读: no rule adds it.
    ticks.load(QStringLiteral("0000000010x1"));
    EXPECT_TRUE(ticks.granted(8));
    EXPECT_FALSE(ticks.granted(7));
    EXPECT_FALSE(ticks.granted(10)); // "x"
    EXPECT_TRUE(ticks.granted(11));
    // Group index 6 and the root are Partly, since only some rights under them are set.
    EXPECT_EQ(ticks.state(6), RightsTicks::State::Partly);
    EXPECT_EQ(ticks.state(0), RightsTicks::State::Partly);
    EXPECT_FALSE(ticks.granted(12)); // beyond the string
    // rights() rebuilds the string from the ticks. Granted rights keep their '1', the group and
    // root gain one because something under them is set, 'x' becomes '0', and the result is padded
    // to 32.
    EXPECT_EQ(ticks.rights(), grant(32, {1, 7, 9, 12})); // groups follow their rights

    // A null string loads as nothing granted, and the output is still padded to 32 characters.
    ticks.load(QString());
    EXPECT_EQ(ticks.rights(), QString(32, QLatin1Char('0')));
    ticks.load(kAll);
    EXPECT_EQ(ticks.state(0), RightsTicks::State::Ticked);
    EXPECT_EQ(ticks.rights(), kAll);
}

TEST(RightsTicks, ReadRightAloneUnderProductsSavesThreeCharacters)
{
    RightsTicks ticks(RightsTree::of(RightsModule::Master));
    // Ticking the read right also sets its group and the root, which gives positions 1, 7 and 8.
    ticks.setTicked(RightsTree::of(RightsModule::Master).position("产品资料", "只读") - 1, true);
    EXPECT_EQ(ticks.rights(), grant(32, {1, 7, 8}));
}

TEST(RightsTicks, TickingRules)
{
    const RightsTree& master = RightsTree::of(RightsModule::Master);
    RightsTicks ticks(master);
    const int clients = master.position("客户资料") - 1;
    const int clientRead = master.position("客户资料", "只读") - 1;
    const int clientPrint = master.position("客户资料", "打印") - 1;

    // Ticking 打印 at 19 brings the group's read right at 15, the group at 14 and the root at 1.
    ticks.setTicked(clientPrint, true);
    EXPECT_TRUE(ticks.granted(clientRead));
    EXPECT_EQ(ticks.state(clients), RightsTicks::State::Partly);
    EXPECT_EQ(ticks.rights(), grant(32, {1, 14, 15, 19}));

    // Ticking the group ticks all of its rights.
    ticks.setTicked(clients, true);
    EXPECT_EQ(ticks.state(clients), RightsTicks::State::Ticked);
    ticks.setTicked(clientRead, false); // all six client rights go
    EXPECT_EQ(ticks.rights(), QString(32, QLatin1Char('0')));

    // Unticking another right leaves 只读 alone.
    ticks.setTicked(clientPrint, true);
    ticks.setTicked(clientPrint, false);
    EXPECT_EQ(ticks.rights(), grant(32, {1, 14, 15}));

    // The root takes the whole tree along.
    ticks.setTicked(0, true);
    EXPECT_EQ(ticks.rights(), kAll);
    // Unticking 产品类别 clears positions 2 to 6, and the root becomes partly ticked.
    ticks.setTicked(master.position("产品类别") - 1, false);
    EXPECT_EQ(ticks.rights(), QStringLiteral("1") + QString(5, QLatin1Char('0')) + QString(26, QLatin1Char('1')));
    EXPECT_EQ(ticks.state(0), RightsTicks::State::Partly);
    // clearAll leaves only zeros and tickAll only ones.
    ticks.clearAll();
    EXPECT_EQ(ticks.rights(), QString(32, QLatin1Char('0')));
    ticks.tickAll();
    EXPECT_EQ(ticks.rights(), kAll);

    // A run right stands alone: there is no read right to add.
    const RightsTree& system = RightsTree::of(RightsModule::System);
    RightsTicks sys(system);
    // Ticking 执行 sets only its group at 23 and the root besides itself.
    sys.setTicked(system.position("用户权限", "执行") - 1, true);
    EXPECT_EQ(sys.rights(), grant(32, {1, 23, 24}));
    // Ticking 执行 where the group has no 只读, and 删除 where it has.
    sys.setTicked(system.position("系统日志查询", "删除") - 1, true);
    EXPECT_EQ(sys.rights(), grant(32, {1, 12, 13, 14, 23, 24}));
}

// ---- Modules of the template database -----------------------------------

class RightsModulesTest : public test::WindowTest {};

TEST_P(RightsModulesTest, ReadsTheThreeModuleRows)
{
    // Opens the template database at the store's path, apart from the working database.
    auto templates = DataStore::openTemplateDatabase(store->templateDatabasePath());
    const QList<RightsModuleRow> rows = loadRightsModules(*templates);
    // Exactly three rows, in module order, and each row's field is the column of the tree its id
    // maps to.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, QStringLiteral("系统维护"));
    EXPECT_EQ(rows[1].name, QStringLiteral("基础资料"));
    EXPECT_EQ(rows[2].name, QStringLiteral("送货管理"));
    for (const RightsModuleRow& r : rows)
        EXPECT_EQ(r.field, RightsTree::forId(r.id)->column());
}

QM_ON_BOTH_ENGINES(RightsModulesTest);

} // namespace
