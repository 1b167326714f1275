/*
 * Drives the TFrmUser operator window with real key presses, clicks and toolbar actions. Each test
 * checks both the screen and what is left in Employee, LoginToken, SysLog, the operator session
 * and the remembered-login file. Every window is parented to an owner widget, so destroying the
 * owner disposes of them. Message boxes go to the fixture's prompter: shown records each prompt
 * with its text, buttons and caption, and answers queues the replies. Once the queue is empty,
 * prompts are taken as confirmed, which the second Cancel and Delete clicks below rely on.
 */
#include "security/OperatorPassword.h"
#include "security/PasswordHash.h"
#include "security/RememberedLogin.h"
#include "security/ui/TFrmUser.h"
#include "security/ui/TFrmUserRight.h"
#include "security/UserStore.h"
#include "store/DataStore.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace qm;

namespace {

class UserWindowTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // When the base setup skips or fails, the owner is never created and the test body does
        // not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        owner.reset(); // the user and rights windows with it
        WindowTest::TearDown();
    }

    // An operator with the password "pw" and the given rights.
    void addUser(const QString& code, bool superUser = false, const QString& system = {})
    {
        const int id = store->main().scalar("SELECT MAX(A_ID) + 1 FROM Employee").toInt();
        // The system rights string goes into A_XTWH; the other two rights columns start empty.
        store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_PassWord, A_State, A_Lock, A_Flag, "
                           "A_LookSelf, A_EditSelf, A_LookSell, A_XTWH, A_JCSJ, A_XSGL) "
                           "VALUES (?, ?, ?, ?, 0, 0, ?, 0, 0, 0, ?, '', '')",
                           {id, code, code + "名", PasswordHash::make("pw"), superUser ? -1 : 0, system});
    }

    TFrmUser* open()
    {
        // window is a QPointer, so it becomes null once the window is deleted, which the closing
        // tests check.
        window = new TFrmUser(*services, owner.get());
        window->show();
        // Controls are found by object name; renaming one in the window leaves these pointers
        // null.
        grid = window->findChild<DataGrid*>("GridUser");
        code = window->findChild<QLineEdit*>("A_Code");
        name = window->findChild<QLineEdit*>("A_Name");
        password = window->findChild<QLineEdit*>("A_PassWord");
        return window;
    }
    QAction* action(const char* objectName) { return window->findChild<QAction*>(objectName); }
    void click(const char* objectName) { test::ClickCommand(window, objectName); }
    // keys types at the current cursor position. type first focuses the edit and selects all, so
    // the new text replaces what was there.
    static void keys(QLineEdit* edit, const QString& text) { test::TypeInto(edit, text); }
    void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        keys(edit, text);
    }
    int rows() { return grid->model()->rowCount(); }
    // Column 0 holds the code. Returns -1 when no row matches, so select() then sets no current
    // row.
    int rowOf(const QString& userCode)
    {
        for (int r = 0; r < rows(); ++r)
            if (grid->model()->index(r, 0).data().toString() == userCode)
                return r;
        return -1;
    }
    void select(const QString& userCode) { grid->setCurrentRow(rowOf(userCode)); }
    // Reads the brush for the foreground role; the administrator's row is painted red.
    QColor textColor(int row) { return grid->model()->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color(); }
    // On the tick box itself: a stretched check box takes clicks only there.
    static QPoint boxPoint(QWidget* box) { return QPoint(6, box->height() / 2); }
    int users() { return store->main().scalar("SELECT COUNT(*) FROM Employee").toInt(); }
    // Returns an empty row when the code is not stored, so expectations fail instead of
    // dereferencing an empty optional.
    UserRow stored(const QString& userCode) { return UserStore(store->main()).find(userCode).value_or(UserRow{}); }

    std::unique_ptr<QWidget> owner;
    QPointer<TFrmUser> window;
    DataGrid* grid = nullptr;
    QLineEdit* code = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* password = nullptr;
};

TEST_P(UserWindowTest, AddsAnOperatorFromTheKeyboard)
{
    open();
    // Only the administrator exists at first, and Save stays disabled until an edit begins.
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(textColor(0), QColor(Qt::red)); // the administrator
    EXPECT_FALSE(action("Act_Save")->isEnabled());

    click("Act_Add");
    // Adding enters edit mode. Focus goes to the code box, the grid is locked, and Right and Add
    // are disabled until the row is saved or cancelled.
    ASSERT_TRUE(window->isEditing());
    EXPECT_EQ(window->focusWidget(), code);
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(action("Act_Right")->isEnabled());
    EXPECT_FALSE(action("Act_Add")->isEnabled());
    EXPECT_TRUE(action("Act_Save")->isEnabled());

    keys(code, "clerk");
    // Return moves focus on to the next field.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), name);
    keys(name, "李四");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), password);
    keys(password, "s3cret");
    window->findChild<QCheckBox*>("A_LookSelf")->click();
    click("Act_Save");

    // If any prompt was shown, its text is printed with the failure.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_FALSE(window->isEditing());
    const UserRow u = stored("clerk");
    EXPECT_EQ(u.name, QStringLiteral("李四"));
    EXPECT_TRUE(u.lookSelf);
    EXPECT_TRUE(PasswordHash::matches(u.password, "s3cret"));
    EXPECT_EQ(rows(), 2);
    // The saved row becomes the current one.
    EXPECT_EQ(window->currentUser()->code, QStringLiteral("clerk"));
    EXPECT_NE(textColor(1), QColor(Qt::red));
}

TEST_P(UserWindowTest, RefusesADuplicateCodeAndEmptyRequiredFields)
{
    open();
    click("Act_Add");
    keys(code, "ADMIN");
    QTest::keyClick(code, Qt::Key_Return);
    // The duplicate code is caught as soon as Return leaves the code box, before any save, and
    // focus stays on that box.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("重复的用户编号，请重新输入！"));
    EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("系统信息"));
    EXPECT_EQ(window->focusWidget(), code);

    struct Case {
        const char* code;
        const char* name;
        const char* password;
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {"  ", "李四", "pw", "代码不能为空！", "A_Code"},
        {"admin", "李四", "pw", "重复的用户编号，请重新输入！", "A_Code"},
        {"li", " ", "pw", "名称不能为空！", "A_Name"},
        {"li", "李四", "  ", "密码不能为空！", "A_PassWord"},
    };
    // The prompter is cleared before each save, so lastText is this save's refusal. Focus must
    // land on the offending field while editing continues.
    for (const Case& c : cases) {
        type(code, c.code);
        type(name, c.name);
        type(password, c.password);
        prompter.clear();
        click("Act_Save");
        EXPECT_EQ(prompter.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(window->focusWidget()->objectName(), QLatin1String(c.focus)) << c.message;
        EXPECT_TRUE(window->isEditing());
    }
    // Only the administrator is stored, so no refused save wrote a row.
    EXPECT_EQ(users(), 1);
}

TEST_P(UserWindowTest, TheAdministratorStaysAnEnabledSuperUser)
{
    open();
    click("Act_Edit");
    ASSERT_TRUE(window->isEditing());
    auto* state = window->findChild<QCheckBox*>("A_State");
    auto* flag = window->findChild<QCheckBox*>("A_Flag");
    QTest::mouseClick(state, Qt::LeftButton, {}, boxPoint(state));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("系统管理员用户，不能将该用户停用！"));
    EXPECT_FALSE(state->isChecked());
    QTest::mouseClick(flag, Qt::LeftButton, {}, boxPoint(flag));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("系统管理员用户，不能取消超级用户权限！"));
    EXPECT_TRUE(flag->isChecked());
    flag->setFocus();
    QTest::keyClick(flag, Qt::Key_Space);
    EXPECT_TRUE(flag->isChecked());
    // Three prompts: the click on State, the click on Flag and the Space key on Flag. Each one was
    // refused.
    EXPECT_EQ(prompter.shown.size(), 3);

    // Its other boxes stay editable; the shipped row has no password yet.
    auto* lookSelf = window->findChild<QCheckBox*>("A_LookSelf");
    QTest::mouseClick(lookSelf, Qt::LeftButton, {}, boxPoint(lookSelf));
    EXPECT_TRUE(lookSelf->isChecked());
    prompter.clear();
    click("Act_Save");
    // The administrator's row has no password, so the first save is refused until one is typed.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("密码不能为空！"));
    type(password, "boss");
    click("Act_Save");
    EXPECT_FALSE(window->isEditing());
    EXPECT_TRUE(PasswordHash::matches(stored("admin").password, "boss"));
    EXPECT_TRUE(stored("admin").lookSelf);

    // Out of edit mode the boxes only show the row.
    QTest::mouseClick(lookSelf, Qt::LeftButton, {}, boxPoint(lookSelf));
    EXPECT_TRUE(lookSelf->isChecked());
}

TEST_P(UserWindowTest, EditingWithoutTouchingThePasswordKeepsIt)
{
    addUser("bob");
    open();
    select("bob");
    EXPECT_EQ(password->text().size(), 8); // a stand-in, never the hash
    click("Act_Edit");
    type(name, "鲍勃");
    // The password box was left as loaded, so saving keeps the old hash.
    click("Act_Save");
    EXPECT_EQ(stored("bob").name, QStringLiteral("鲍勃"));
    EXPECT_TRUE(PasswordHash::matches(stored("bob").password, "pw"));

    click("Act_Edit");
    type(password, "new");
    click("Act_Save");
    EXPECT_TRUE(PasswordHash::matches(stored("bob").password, "new"));
}

TEST_P(UserWindowTest, UndoAsksAndDiscards)
{
    addUser("bob");
    open();
    select("bob");
    click("Act_Edit");
    type(name, "改了");
    // Cancel is queued for the confirmation, so the edit must go on.
    prompter.answers = {Prompter::Answer::Cancel};
    click("Act_Cancel");
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].message.text, QStringLiteral("您确定要取消修改吗？"));
    EXPECT_EQ(prompter.shown[0].message.buttons, Prompter::Buttons::OkCancel);
    EXPECT_EQ(prompter.shown[0].message.caption, QStringLiteral("系统信息"));
    EXPECT_TRUE(window->isEditing());

    click("Act_Cancel"); // answered OK
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(name->text(), QStringLiteral("bob名"));
    EXPECT_EQ(window->currentUser()->code, QStringLiteral("bob"));

    // Cancelling a fresh add drops the blank row and returns to bob, with nothing written.
    click("Act_Add");
    click("Act_Cancel");
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(window->currentUser()->code, QStringLiteral("bob"));
    EXPECT_EQ(stored("bob").name, QStringLiteral("bob名"));
}

TEST_P(UserWindowTest, DeletesTheCurrentRowOrTheSelectedRows)
{
    for (const char* c : {"b", "c", "d", "e"})
        addUser(c);
    open();

    select("admin");
    click("Act_Delete");
    // Selecting the administrator is refused outright, with no confirmation asked first.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("系统管理员用户，不允许删除！"));
    EXPECT_EQ(users(), 5);

    select("b");
    prompter.clear();
    prompter.answers = {Prompter::Answer::No};
    click("Act_Delete");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("你确定要删除当前记录吗？"));
    EXPECT_EQ(prompter.shown.last().message.buttons, Prompter::Buttons::YesNo);
    EXPECT_EQ(users(), 5);
    // No answer is queued, so this confirmation is taken as yes and b is deleted.
    click("Act_Delete");
    EXPECT_EQ(users(), 4);
    EXPECT_EQ(rowOf("b"), -1);

    // Several rows: one question for all of them.
    select("c");
    // c is current and e is added to the selection, so both go after a single question. Only the
    // administrator and d remain.
    grid->selectionModel()->select(grid->model()->index(rowOf("e"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    prompter.clear();
    click("Act_Delete");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您确定将所选择的数据删除? 注意：删除后不可恢复！"));
    EXPECT_EQ(users(), 2);
    EXPECT_NE(rowOf("d"), -1);

    // The pop-up "全选" takes the administrator along: nothing goes.
    select("d");
    action("Act_SelectAll")->trigger();
    prompter.clear();
    click("Act_Delete");
    // The confirmation is asked first, then the administrator in the selection stops the whole
    // deletion.
    EXPECT_EQ(prompter.texts(), (QStringList{"您确定将所选择的数据删除? 注意：删除后不可恢复！", "系统管理员用户，不允许删除！"}));
    EXPECT_EQ(users(), 2);
}

TEST_P(UserWindowTest, RenamingYourselfKeepsYouInAndDeletingYourselfIsRefused)
{
    addUser("zhang", true);
    addUser("li");
    loginAs("zhang");
    // This computer remembers zhang's login.
    store->main().exec("INSERT INTO LoginToken (A_Code, A_TokenHash) VALUES ('zhang', 'x')");
    const QString appParm = store->folder().appParmIni();
    // Writes the remembered login for zhang into this store's app parameter file, so the test can
    // later see whether a rename updates it.
    RememberedLogin{"zhang", true, "t"}.write(appParm);
    open();

    select("zhang");
    click("Act_Delete");
    // Deleting the logged-in operator is refused at once, with no confirmation.
    EXPECT_EQ(prompter.texts(), QStringList{"当前登录的用户，不允许删除！"});
    // Among several selected rows too: nothing goes.
    select("li");
    grid->selectionModel()->select(grid->model()->index(rowOf("zhang"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    prompter.clear();
    click("Act_Delete");
    // In a multi-row selection the confirmation comes first, then the refusal, and li is kept too.
    EXPECT_EQ(prompter.texts(), (QStringList{"您确定将所选择的数据删除? 注意：删除后不可恢复！", "当前登录的用户，不允许删除！"}));
    EXPECT_EQ(users(), 3);

    select("zhang");
    click("Act_Edit");
    type(code, "zhang3");
    type(name, "张三");
    click("Act_Save");
    ASSERT_FALSE(window->isEditing());
    // Renaming the logged-in operator updates the session's code and name, the LoginToken row and
    // the remembered-login file.
    EXPECT_EQ(services->operatorSession().code, QStringLiteral("zhang3"));
    EXPECT_EQ(services->operatorSession().name, QStringLiteral("张三"));
    // The screen lock and the password change find the account by the session's code.
    EXPECT_TRUE(OperatorPassword(store->main(), services->operatorSession().code).verify("pw"));
    EXPECT_EQ(store->main().scalar("SELECT A_Code FROM LoginToken").toString(), QStringLiteral("zhang3"));
    EXPECT_EQ(RememberedLogin::read(appParm).userCode, QStringLiteral("zhang3"));

    // Someone else's rename leaves the session alone.
    select("li");
    click("Act_Edit");
    type(code, "li4");
    click("Act_Save");
    // Renaming another operator changes none of them.
    EXPECT_EQ(services->operatorSession().code, QStringLiteral("zhang3"));
    EXPECT_EQ(RememberedLogin::read(appParm).userCode, QStringLiteral("zhang3"));
}

TEST_P(UserWindowTest, ActionsNeedTheirRights)
{
    // 只读 of 用户管理 only: the window opens, nothing else works.
    QString rights(32, QLatin1Char('0'));
    rights[0] = rights[17] = rights[18] = QLatin1Char('1');
    addUser("clerk", false, rights);
    addUser("bob");
    loginAs("clerk");
    open();
    select("bob");
    // Each action must show exactly the no-rights prompt and must not start an edit.
    for (const char* a : {"Act_Add", "Act_Edit", "Act_Delete", "Act_Right"}) {
        prompter.clear();
        click(a);
        EXPECT_EQ(prompter.texts(), QStringList{"您没有该操作权限！"}) << a;
        EXPECT_FALSE(window->isEditing()) << a;
    }
    EXPECT_EQ(users(), 3);
    // The refused Right action must not create a rights window.
    EXPECT_FALSE(TFrmUserRight::find(owner.get()));

    // With 编辑 the edit starts.
    rights[20] = QLatin1Char('1');
    // Only the session's rights are changed, without reopening the window, so rights are read when
    // the action runs.
    services->operatorSession().rightsSystem = rights;
    prompter.clear();
    click("Act_Edit");
    EXPECT_TRUE(window->isEditing());
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(UserWindowTest, RightsAssignmentOpensTheRightsWindowOnTheOperator)
{
    addUser("boss", true);
    addUser("bob");
    addUser("carl");
    open();
    select("admin");
    click("Act_Right");
    // Both refusals match UserStore::rightsRefusal, and neither opens a rights window.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("系统管理员用户，无须分配权限！"));
    select("boss");
    click("Act_Right");
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("该用户分配了“超级用户”属性，\r\n\r\n请取消“超级用户”属性后，再进行操作！"));
    EXPECT_FALSE(TFrmUserRight::find(owner.get()));

    select("carl");
    prompter.clear();
    click("Act_Right");
    // The rights window is found under the owner, not under the user window.
    QPointer<TFrmUserRight> rights = TFrmUserRight::find(owner.get());
    ASSERT_TRUE(rights);
    EXPECT_TRUE(rights->isVisible());
    EXPECT_EQ(rights->currentCode(), QStringLiteral("carl"));
    select("bob");
    click("Act_Right");
    EXPECT_EQ(TFrmUserRight::find(owner.get()), rights.data()); // still one window
    EXPECT_EQ(rights->currentCode(), QStringLiteral("bob"));
    EXPECT_TRUE(prompter.shown.isEmpty());

    // Closing the user window closes the rights window too.
    window->close();
    // Deletion is deferred, so posted delete events must be flushed before the QPointers can turn
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rights);
    EXPECT_FALSE(window);
}

TEST_P(UserWindowTest, ClosingWhileEditingAsksAndLogs)
{
    open();
    click("Act_Add");
    type(code, "li");
    type(name, "李四");
    type(password, "pw");
    prompter.answers = {Prompter::Answer::Cancel};
    window->close();
    // Cancel on the save question keeps the window open, still editing.
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("是否保存当前修改？"));
    EXPECT_EQ(prompter.shown.last().message.buttons, Prompter::Buttons::YesNoCancel);

    prompter.answers = {Prompter::Answer::Yes};
    window->close();
    // After Yes the row is saved and the window closes. Flushing deferred deletes lets the
    // QPointer show that the window was destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(stored("li").name, QStringLiteral("李四"));
    // Exactly one exit entry is logged for this window, even though close was attempted twice.
    EXPECT_EQ(store->main()
                  .scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = ? AND A_ActLog = ?", {"退出", "用户管理"})
                  .toInt(),
              1);
}

TEST_P(UserWindowTest, FunctionKeysMoveThroughTheRows)
{
    for (const char* c : {"b", "c", "d"})
        addUser(c);
    open();
    // Key presses reach the window only once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F4);
    // With four rows, F4 goes to the last one (index 3), F2 one back, F1 to the first and F3 one
    // forward.
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(code->text(), QStringLiteral("d"));
    QTest::keyClick(window, Qt::Key_F2);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(code->text(), QStringLiteral("c"));
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(grid->currentRow(), 0);
    QTest::keyClick(window, Qt::Key_F3);
    EXPECT_EQ(code->text(), QStringLiteral("b"));
}

// Instantiates the TEST_P cases above for the engines.
QM_ON_BOTH_ENGINES(UserWindowTest);

} // namespace
