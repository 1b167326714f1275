/*
 * A parameterised GoogleTest fixture that drives the user-rights window the way an operator would.
 * It seeds Employee rows and opens the window through showFor, then finds its grids, tabs and
 * actions by object name. It ticks tree nodes with the space bar and checks both the check states
 * and the rights strings saved in A_XTWH, A_JCSJ and A_XSGL. SetUp creates a fresh owner widget
 * for each test, and TearDown drops it. The window is held in a QPointer so a test can see it
 * deleted after closing. waitingForSave and browsing sum up the two states the window's actions
 * and grids can be in.
 */
#include "security/ui/TFrmUserRight.h"
#include "security/UserStore.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace qm;

namespace {

// Builds a rights string of length '0' characters with '1' at the given 1-based positions; for
// example, grant(8, {1, 7, 8}) gives "10000011". Positions must lie within 1..length.
QString grant(int length, std::initializer_list<int> positions)
{
    // Every position not listed stays '0'.
    QString s(length, QLatin1Char('0'));
    // Subtracts one because positions are counted from 1, as in the test expectations.
    for (int p : positions)
        s[p - 1] = QLatin1Char('1');
    return s;
}

class RightsWindowTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Stops if the base setup skipped or failed, so a test that will not run gets no owner.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Used as the parent widget passed to showFor on each open.
        owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // Released before the base teardown, which undoes SetUp in reverse order.
        owner.reset();
        WindowTest::TearDown();
    }

    void addUser(const QString& code, bool superUser = false, const QString& master = {})
    {
        // The new id is one past the largest present. On an empty table MAX yields NULL, and toInt
        // then gives 0.
        const int id = store->main().scalar("SELECT MAX(A_ID) + 1 FROM Employee").toInt();
        // A super user is stored with A_Flag -1 and any other with 0. The master rights string
        // goes to A_JCSJ, while A_XTWH and A_XSGL start as empty strings.
        store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_PassWord, A_State, A_Lock, A_Flag, "
                           "A_LookSelf, A_EditSelf, A_LookSell, A_XTWH, A_JCSJ, A_XSGL) "
                           "VALUES (?, ?, ?, '', 0, 0, ?, 0, 0, 0, '', ?, '')",
                           {id, code, code + "名", superUser ? -1 : 0, master});
    }
    // Must be called before users, modules, pages or tree() are used, because it caches those
    // widgets from the window it opens. When open is called again, they are re-read from the
    // window showFor returns.
    TFrmUserRight* open(const QString& code = {})
    {
        window = TFrmUserRight::showFor(*services, owner.get(), code);
        users = window->findChild<QTableWidget*>("GridUser");
        modules = window->findChild<QTableWidget*>("GridModule");
        pages = window->findChild<QTabWidget*>("PageControl1");
        return window;
    }
    QTreeWidget* tree(RightsModule m) { return window->tree(m); }
    // Returns null if no action has that object name.
    QAction* action(const char* name) { return window->findChild<QAction*>(name); }
    // Matches the group anywhere in the tree by exact column-0 text and uses only its first match.
    // With a right name, only that group's direct children are searched. Returns null if either
    // name is not found.
    static QTreeWidgetItem* node(QTreeWidget* t, const char* group, const char* right = nullptr)
    {
        const QList<QTreeWidgetItem*> found =
            t->findItems(QString::fromUtf8(group), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return nullptr;
        if (!right)
            return found.first();
        for (int i = 0; i < found.first()->childCount(); ++i)
            if (found.first()->child(i)->text(0) == QString::fromUtf8(right))
                return found.first()->child(i);
        return nullptr;
    }
    // The operator moves to the node and presses the space bar.
    static void toggle(QTreeWidget* t, QTreeWidgetItem* item)
    {
        // An ASSERT inside a void helper ends only this helper, not the calling test.
        ASSERT_TRUE(item);
        t->setCurrentItem(item);
        // The window reacts to the key on the current item, so the item must be made current
        // first.
        QTest::keyClick(t, Qt::Key_Space);
    }
    // The column name is spliced into the SQL text, while the operator code is bound as a
    // parameter.
    QString column(const char* name, const QString& code)
    {
        return store->main()
            .scalar(QStringLiteral("SELECT %1 FROM Employee WHERE A_Code = ?").arg(QLatin1String(name)), {code})
            .toString();
    }
    // The edit state: there are unsaved ticks, Save and Cancel are on, and Refresh, Next and both
    // grids are locked.
    bool waitingForSave()
    {
        return window->isModified() && action("Act_Save")->isEnabled() && action("Act_Cancel")->isEnabled() &&
               !action("Act_Refresh")->isEnabled() && !users->isEnabled() && !modules->isEnabled() &&
               !action("Act_Next")->isEnabled();
    }
    // The browse state: nothing is unsaved, Save is off, and Refresh and both grids are usable.
    bool browsing()
    {
        return !window->isModified() && !action("Act_Save")->isEnabled() && action("Act_Refresh")->isEnabled() &&
               users->isEnabled() && modules->isEnabled();
    }

    std::unique_ptr<QWidget> owner;
    // Becomes null once the window is deleted, which the closing test relies on.
    QPointer<TFrmUserRight> window;
    QTableWidget* users = nullptr;
    QTableWidget* modules = nullptr;
    QTabWidget* pages = nullptr;
};

TEST_P(RightsWindowTest, ListsOrdinaryOperatorsAndShowsTheirTicks)
{
    // A super user; the assertions below show such users are left out of the operator grid.
    addUser("boss", true);
    addUser("bob", false, grant(32, {1, 7, 8}));
    addUser("carl", false, "1x1");
    open("bob");
    // Only bob and carl are listed, so boss, the super user, is not.
    ASSERT_EQ(users->rowCount(), 2);
    EXPECT_EQ(users->item(0, 0)->text(), QStringLiteral("bob"));
    EXPECT_EQ(users->item(1, 0)->text(), QStringLiteral("carl"));
    // The three module rows line up with the tab pages, as the row/tab checks at the end show.
    ASSERT_EQ(modules->rowCount(), 3);
    EXPECT_EQ(modules->item(1, 0)->text(), QStringLiteral("基础资料"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("送货管理"));
    EXPECT_TRUE(tree(RightsModule::Master)->isEnabled());

    QTreeWidget* master = tree(RightsModule::Master);
    // One ticked right leaves its group and the root partly checked.
    EXPECT_EQ(master->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(node(master, "产品资料")->checkState(0), Qt::PartiallyChecked);
    // With only positions 1, 7 and 8 set, 只读 of 产品资料 is ticked and 新增 is not.
    EXPECT_EQ(node(master, "产品资料", "只读")->checkState(0), Qt::Checked);
    EXPECT_EQ(node(master, "产品资料", "新增")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree(RightsModule::System)->topLevelItem(0)->checkState(0), Qt::Unchecked);

    // Moving to the next operator reloads the trees for that operator.
    action("Act_Next")->trigger();
    EXPECT_EQ(window->currentCode(), QStringLiteral("carl"));
    EXPECT_EQ(node(master, "产品资料", "只读")->checkState(0), Qt::Unchecked);
    // "1x1": only characters that are "1" tick; the 只读 of 产品类别 is node 2.
    EXPECT_EQ(node(master, "产品类别", "只读")->checkState(0), Qt::Checked);
    EXPECT_EQ(node(master, "产品类别")->checkState(0), Qt::PartiallyChecked);

    // Picking a module row turns to the matching tab, and picking a tab selects the matching row.
    modules->setCurrentCell(2, 0);
    EXPECT_EQ(pages->currentIndex(), 2);
    pages->setCurrentIndex(0);
    EXPECT_EQ(modules->currentRow(), 0);
    // None of these steps may raise a prompt.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(RightsWindowTest, TicksFollowTheRulesAndSaveAsRightsStrings)
{
    addUser("bob");
    open("bob");
    modules->setCurrentCell(1, 0);
    QTreeWidget* master = tree(RightsModule::Master);
    ASSERT_EQ(pages->currentWidget(), master);
    // The test starts from a window in the browse state.
    ASSERT_TRUE(browsing());

    // Ticking 打印 pulls 只读 of the same group along with it.
    toggle(master, node(master, "客户资料", "打印"));
    // 打印 needs 只读, so the read right is ticked too.
    EXPECT_EQ(node(master, "客户资料", "只读")->checkState(0), Qt::Checked);
    EXPECT_EQ(node(master, "客户资料")->checkState(0), Qt::PartiallyChecked);
    EXPECT_TRUE(waitingForSave());
    // Unticking 只读 clears every right in the group: all six children end up unchecked.
    toggle(master, node(master, "客户资料", "只读"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(node(master, "客户资料")->child(i)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(master->topLevelItem(0)->checkState(0), Qt::Unchecked);

    toggle(master, node(master, "产品资料", "只读"));
    action("Act_Save")->trigger();
    EXPECT_TRUE(browsing());
    // The single 只读 tick on 产品资料 saves as positions 1, 7 and 8.
    EXPECT_EQ(column("A_JCSJ", "bob"), grant(32, {1, 7, 8}));
    // Modules left alone are still saved as full strings of '0', 32 for A_XTWH and 24 for A_XSGL.
    EXPECT_EQ(column("A_XTWH", "bob"), QString(32, QLatin1Char('0')));
    EXPECT_EQ(column("A_XSGL", "bob"), QString(24, QLatin1Char('0')));

    // A group takes all its rights along, the root the whole tree.
    toggle(master, node(master, "短信常用短语"));
    action("Act_Save")->trigger();
    // The 短信常用短语 group adds the seven positions 26 through 32 to those already set.
    EXPECT_EQ(column("A_JCSJ", "bob"), grant(32, {1, 7, 8, 26, 27, 28, 29, 30, 31, 32}));
    pages->setCurrentIndex(2);
    QTreeWidget* sales = tree(RightsModule::Sales);
    // Ticking the sales root sets all 24 positions.
    toggle(sales, sales->topLevelItem(0));
    action("Act_Save")->trigger();
    EXPECT_EQ(column("A_XSGL", "bob"), QString(24, QLatin1Char('1')));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(RightsWindowTest, UnsavedTicksHoldTheOperatorAndModule)
{
    addUser("bob");
    addUser("carl");
    open("bob");
    QTreeWidget* system = tree(RightsModule::System);
    // The System tree is on the first tab, which is the one shown when the window opens.
    toggle(system, node(system, "更改密码", "执行"));
    ASSERT_TRUE(waitingForSave());

    // A real click on carl's row, so the window's own refusal path runs rather than a programmatic
    // selection.
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(users->item(1, 0)).center());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请保存后，再进行下一个用户切换！"));
    QTest::mouseClick(modules->viewport(), Qt::LeftButton, {}, modules->visualItemRect(modules->item(2, 0)).center());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请保存后，再进行下一个模块切换！"));
    EXPECT_EQ(window->currentCode(), QStringLiteral("bob"));
    // The module grid stays on row 0 as well.
    EXPECT_EQ(modules->currentRow(), 0);

    // Asked for from the user window, the other operator waits too.
    prompter.clear();
    // showFor hands back the window that is already open instead of making a new one, and it
    // refuses the switch.
    EXPECT_EQ(TFrmUserRight::showFor(*services, owner.get(), "carl"), window.data());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请保存后，再进行下一个用户切换！"));
    EXPECT_EQ(window->currentCode(), QStringLiteral("bob"));
    EXPECT_EQ(node(system, "更改密码", "执行")->checkState(0), Qt::Checked);
}

TEST_P(RightsWindowTest, UndoAsksThenReloads)
{
    // A stored string shorter than the module's 32 positions still loads into the tree.
    addUser("bob", false, grant(8, {1, 7, 8}));
    open("bob");
    modules->setCurrentCell(1, 0);
    // Clear works on the Master module, which the row selection above brought into view.
    action("Act_Clear")->trigger();
    QTreeWidget* master = tree(RightsModule::Master);
    EXPECT_EQ(master->topLevelItem(0)->checkState(0), Qt::Unchecked);
    ASSERT_TRUE(waitingForSave());

    // The first Cancel gets No, so the unsaved ticks stay.
    prompter.answers = {Prompter::Answer::No};
    action("Act_Cancel")->trigger();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].message.text, QStringLiteral("您确定要取消变更吗？"));
    EXPECT_EQ(prompter.shown[0].message.caption, QStringLiteral("系统信息"));
    EXPECT_EQ(prompter.shown[0].message.buttons, Prompter::Buttons::YesNo);
    EXPECT_TRUE(waitingForSave());

    action("Act_Cancel")->trigger(); // Yes
    EXPECT_TRUE(browsing());
    EXPECT_EQ(node(master, "产品资料", "只读")->checkState(0), Qt::Checked);
    // Nothing was written, and the tree shows the stored rights again.
    EXPECT_EQ(column("A_JCSJ", "bob"), grant(8, {1, 7, 8}));
}

TEST_P(RightsWindowTest, SelectAllAndClearWorkOnTheShownModule)
{
    addUser("bob");
    open("bob");
    // With no module row picked, the System page is shown, so only System is filled.
    action("Act_SelectAll")->trigger();
    EXPECT_EQ(window->ticks(RightsModule::System).rights(), QString(32, QLatin1Char('1')));
    EXPECT_EQ(window->ticks(RightsModule::Master).rights(), QString(32, QLatin1Char('0')));
    EXPECT_EQ(tree(RightsModule::System)->topLevelItem(0)->checkState(0), Qt::Checked);
    action("Act_Save")->trigger();
    EXPECT_EQ(column("A_XTWH", "bob"), QString(32, QLatin1Char('1')));

    // Clearing and saving again writes a full string of '0'.
    action("Act_Clear")->trigger();
    action("Act_Save")->trigger();
    EXPECT_EQ(column("A_XTWH", "bob"), QString(32, QLatin1Char('0')));
}

TEST_P(RightsWindowTest, ClosingWithUnsavedTicksAsks)
{
    addUser("bob");
    open("bob");
    action("Act_SelectAll")->trigger();

    // Cancel aborts the close and keeps the window open.
    prompter.answers = {Prompter::Answer::Cancel};
    window->close();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("是否保存当前修改？"));
    EXPECT_EQ(prompter.shown.last().message.buttons, Prompter::Buttons::YesNoCancel);

    prompter.answers = {Prompter::Answer::No};
    window->close();
    // The window deletes itself later, so deferred deletes are run before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // No throws the ticks away, leaving the empty string addUser stored.
    EXPECT_EQ(column("A_XTWH", "bob"), QString());
    // Closing writes exactly one exit line to the log.
    EXPECT_EQ(store->main()
                  .scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = ? AND A_ActLog = ?", {"退出", "用户授权"})
                  .toInt(),
              1);

    open("bob");
    action("Act_SelectAll")->trigger();
    // Yes saves the ticks as part of closing.
    prompter.answers = {Prompter::Answer::Yes};
    window->close();
    EXPECT_EQ(column("A_XTWH", "bob"), QString(32, QLatin1Char('1')));
}

TEST_P(RightsWindowTest, WithNobodyToAssignTheTreesAreClosed)
{
    // A super user only, so there is no operator to assign rights to.
    addUser("boss", true);
    open();
    // Waits until the window is on screen so the tab bar has a geometry to click on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(users->rowCount(), 0);
    EXPECT_FALSE(tree(RightsModule::System)->isEnabled());
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("当前没有用户可分配权限！"));
    // Select All is ignored when there is no operator.
    action("Act_SelectAll")->trigger();
    EXPECT_FALSE(window->isModified());
}

TEST_P(RightsWindowTest, TheRootStaysOpenAndTheLabelShowsTheNodeIndex)
{
    addUser("bob");
    open("bob");
    QTreeWidget* system = tree(RightsModule::System);
    QTreeWidgetItem* root = system->topLevelItem(0);
    // The root re-expands, so it cannot be collapsed.
    system->collapseItem(root);
    EXPECT_TRUE(root->isExpanded());
    action("Act_CollapseAll")->trigger();
    EXPECT_TRUE(root->isExpanded());
    EXPECT_FALSE(node(system, "用户管理")->isExpanded());
    action("Act_ExpandAll")->trigger();
    EXPECT_TRUE(node(system, "用户管理")->isExpanded());

    system->setCurrentItem(node(system, "用户权限", "执行"));
    // LabelIndex shows the current node's index as text.
    EXPECT_EQ(window->findChild<QLabel*>("LabelIndex")->text(), QStringLiteral("23"));
}

// Registers the fixture's TEST_P cases through QM_ON_BOTH_ENGINES.
QM_ON_BOTH_ENGINES(RightsWindowTest);

} // namespace
