/*
 * Drives the login dialog with real key and mouse events against operators from LoginFixture. The
 * Dialog helper finds the form's child widgets by object name, shows the window and records
 * whether it became active. The tests cover the operator list, login with the account as typed,
 * refusals and where focus goes after them, Escape, and the remembered-password placeholder across
 * successive dialogs. Effects are checked through the session, the SysLog and LoginToken tables,
 * and the ini file.
 */
#include "LoginFixture.h"

#include "security/ui/TFrmLogin.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qm;

namespace {

class LoginDialogTest : public test::LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addOperator("zhang", "张三", "s3cret");
        addOperator("li", "李四", "pw-li", /*disabled=*/true);
    }

    struct Dialog {
        // Widgets are looked up before show; activation is awaited so that the focus checks in the
        // tests are meaningful.
        explicit Dialog(Services& services) : window(services)
        {
            list = window.findChild<QListWidget*>("ListView1");
            account = window.findChild<QLineEdit*>("LabeledEdit1");
            password = window.findChild<QLineEdit*>("LabeledEdit2");
            keep = window.findChild<QCheckBox*>("CheckBox1");
            window.show();
            activated = QTest::qWaitForWindowActive(&window);
        }
        QListWidgetItem* item(const QString& code) const
        {
            // Searches by the code stored under CodeRole rather than the displayed text; nullptr
            // when no item carries that code.
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(TFrmLogin::CodeRole).toString() == code)
                    return list->item(i);
            return nullptr;
        }
        void type(QLineEdit* edit, const QString& text)
        {
            edit->setFocus();
            // Selecting all first makes the typed text replace what the box holds, including a
            // remembered-password placeholder.
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }

        TFrmLogin window;
        QListWidget* list;
        QLineEdit* account;
        QLineEdit* password;
        QCheckBox* keep;
        bool activated = false;
    };
};

TEST_P(LoginDialogTest, ListsTheOperatorsAndFollowsTheAccount)
{
    Dialog d(*services);
    ASSERT_TRUE(d.activated);
    EXPECT_EQ(d.window.windowTitle(), QStringLiteral("登录系统"));
    EXPECT_EQ(d.window.findChild<QPushButton*>("AdvGlowButton1")->text(), QStringLiteral("确定"));
    EXPECT_EQ(d.window.findChild<QPushButton*>("AdvGlowButton2")->text(), QStringLiteral("取消"));
    EXPECT_EQ(d.keep->text(), QStringLiteral("记住我的密码(&R)"));
    // Three items: the two operators added here plus a first item shown as 系统管理员 that this fixture
    // did not add.
    ASSERT_EQ(d.list->count(), 3);
    EXPECT_EQ(d.list->item(0)->text(), QStringLiteral("系统管理员"));
    EXPECT_EQ(d.item("zhang")->data(TFrmLogin::ImageRole).toInt(), 0);
    // The disabled operator li shows image 1, the enabled zhang image 0.
    EXPECT_EQ(d.item("li")->data(TFrmLogin::ImageRole).toInt(), 1);
    // Nothing remembered yet: the account box has the focus.
    EXPECT_EQ(QApplication::focusWidget(), d.account);

    // Typing selects the item ignoring case, without rewriting what was typed.
    QTest::keyClicks(d.account, "ZHANG");
    EXPECT_EQ(d.list->currentItem(), d.item("zhang"));
    EXPECT_TRUE(d.item("zhang")->isSelected());
    EXPECT_EQ(d.account->text(), QStringLiteral("ZHANG"));

    // Choosing an item copies its code.
    const QRect li = d.list->visualItemRect(d.item("li"));
    QTest::mouseClick(d.list->viewport(), Qt::LeftButton, {}, li.center());
    EXPECT_EQ(d.account->text(), QStringLiteral("li"));
}

TEST_P(LoginDialogTest, EnterLogsInWithTheAccountAsTyped)
{
    Dialog d(*services);
    // Mixed-case Zhang still matches operator zhang, yet the session code and the ini keep Zhang
    // exactly as typed.
    d.type(d.account, "Zhang");
    d.type(d.password, "s3cret");
    QTest::keyClick(d.password, Qt::Key_Return);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_TRUE(d.window.loggedIn());
    EXPECT_EQ(d.window.result(), QDialog::Accepted);
    EXPECT_FALSE(d.window.isVisible());
    EXPECT_EQ(services->operatorSession().code, QStringLiteral("Zhang"));
    // One SysLog row with action 进入 records the successful login.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog WHERE A_Act = '进入'"), 1);
    EXPECT_EQ(ini("UserCode"), QStringLiteral("Zhang"));
}

TEST_P(LoginDialogTest, RefusalsKeepTheDialogOpenAndFocusTheBoxToFix)
{
    Dialog d(*services);
    ASSERT_TRUE(d.activated);
    // Enter with an empty account prompts and leaves the focus in the account box.
    QTest::keyClick(d.account, Qt::Key_Return);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请输入用户帐号！"));
    EXPECT_EQ(QApplication::focusWidget(), d.account);

    d.type(d.account, "zhang");
    d.type(d.password, "wrong");
    // Enter from the account box still tries the login; a wrong password moves the focus to the
    // password box for correction.
    QTest::keyClick(d.account, Qt::Key_Return);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("密码不正确，请重新输入。"));
    EXPECT_EQ(prompter.shown.last().parentTitle, QStringLiteral("登录系统"));
    EXPECT_EQ(QApplication::focusWidget(), d.password);

    d.type(d.account, "li");
    d.type(d.password, "pw-li");
    QTest::keyClick(d.password, Qt::Key_Return);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("该用户已被停用！"));
    EXPECT_EQ(prompter.shown.last().message.icon, Prompter::Icon::Error);

    EXPECT_TRUE(d.window.isVisible());
    EXPECT_FALSE(d.window.loggedIn());
    // No refusal writes a SysLog row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog"), 0);
}

TEST_P(LoginDialogTest, EscapeRejectsWithoutALogLine)
{
    Dialog d(*services);
    QTest::keyClick(d.account, Qt::Key_Escape);
    EXPECT_EQ(d.window.result(), QDialog::Rejected);
    EXPECT_FALSE(d.window.isVisible());
    EXPECT_FALSE(d.window.loggedIn());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog"), 0);
}

TEST_P(LoginDialogTest, RememberedPasswordShowsAsAPlaceholderThatLogsIn)
{
    {
        Dialog first(*services);
        first.type(first.account, "zhang");
        first.type(first.password, "s3cret");
        first.keep->setChecked(true);
        QTest::keyClick(first.password, Qt::Key_Return);
        ASSERT_TRUE(first.window.loggedIn());
    }
    // The value stored under UserPassWord after a remembered login, used below to check that the
    // placeholder does not show it.
    const QString token = ini("UserPassWord");

    Dialog d(*services);
    ASSERT_TRUE(d.activated);
    EXPECT_EQ(d.account->text(), QStringLiteral("zhang"));
    EXPECT_TRUE(d.keep->isChecked());
    EXPECT_TRUE(d.window.showsRememberedPassword());
    EXPECT_FALSE(d.password->text().isEmpty());
    // The placeholder is neither the real password nor contains the stored token.
    EXPECT_NE(d.password->text(), QStringLiteral("s3cret"));
    EXPECT_FALSE(d.password->text().contains(token));
    EXPECT_EQ(d.list->currentItem(), d.item("zhang"));
    // Account and password both there: the list has the focus, Enter logs in.
    EXPECT_EQ(QApplication::focusWidget(), d.list);
    QTest::keyClick(d.list, Qt::Key_Return);
    EXPECT_TRUE(d.window.loggedIn()) << prompter.lastText().toStdString();
    EXPECT_EQ(services->operatorSession().code, QStringLiteral("zhang"));
}

TEST_P(LoginDialogTest, TypingReplacesThePlaceholderAndAClearedBoxForgets)
{
    {
        Dialog first(*services);
        first.type(first.account, "zhang");
        first.type(first.password, "s3cret");
        first.keep->setChecked(true);
        QTest::keyClick(first.password, Qt::Key_Return);
        ASSERT_TRUE(first.window.loggedIn());
    }
    {
        Dialog d(*services);
        d.password->setFocus();
        d.password->end(false);
        // Typing at the end of the placeholder replaces it entirely, leaving only x.
        QTest::keyClicks(d.password, "x");
        EXPECT_FALSE(d.window.showsRememberedPassword());
        EXPECT_EQ(d.password->text(), QStringLiteral("x"));
        QTest::keyClick(d.password, Qt::Key_Backspace);
        QTest::keyClicks(d.password, "s3cret");
        // Unchecking before a successful login forgets the password: the next dialog shows an
        // empty box that has the focus, and LoginToken holds no rows.
        d.keep->setChecked(false);
        QTest::keyClick(d.password, Qt::Key_Return);
        ASSERT_TRUE(d.window.loggedIn()) << prompter.lastText().toStdString();
    }
    Dialog next(*services);
    ASSERT_TRUE(next.activated);
    EXPECT_FALSE(next.window.showsRememberedPassword());
    EXPECT_TRUE(next.password->text().isEmpty());
    EXPECT_FALSE(next.keep->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), next.password);
    EXPECT_EQ(count("SELECT COUNT(*) FROM LoginToken"), 0);
}

QM_ON_BOTH_ENGINES(LoginDialogTest);

} // namespace
