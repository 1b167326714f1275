/*
 * Checks PasswordHash's salted hashes and random tokens directly, then drives TFrmChangePWD with
 * real keystrokes. The dialog tests log in as zhang first, so the window knows whose password it
 * changes. They then read the Employee row back and verify through OperatorPassword. Refusal
 * order, stored result, dialog result and the show-password box are covered.
 */
#include "LoginFixture.h"

#include "security/OperatorPassword.h"
#include "security/PasswordHash.h"
#include "security/ui/TFrmChangePWD.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(PasswordHashTest, HashesAreSaltedAndNeverThePlainText)
{
    const QString a = PasswordHash::make("密码123");
    const QString b = PasswordHash::make("密码123");
    EXPECT_NE(a, QStringLiteral("密码123"));
    EXPECT_FALSE(a.contains("密码123"));
    // The stored form is an encoded argon2id string with that prefix.
    EXPECT_TRUE(a.startsWith("$argon2id$"));
    EXPECT_NE(a, b); // a fresh salt each time
    EXPECT_TRUE(PasswordHash::matches(a, "密码123"));
    EXPECT_TRUE(PasswordHash::matches(b, "密码123"));
    EXPECT_FALSE(PasswordHash::matches(a, "密码12"));
    // An empty attempt never matches a real hash.
    EXPECT_FALSE(PasswordHash::matches(a, ""));
}

TEST(PasswordHashTest, EmptyMeansNoPasswordAndPlainColumnsOpenNothing)
{
    // An empty password is stored as an empty string rather than hashed, and an empty or null
    // column matches only the empty attempt.
    EXPECT_EQ(PasswordHash::make(""), QString());
    EXPECT_TRUE(PasswordHash::matches("", ""));
    EXPECT_TRUE(PasswordHash::matches(QString(), ""));
    EXPECT_FALSE(PasswordHash::matches("", "x"));
    // A column holding a password in the clear is not a hash: nothing opens it.
    EXPECT_FALSE(PasswordHash::matches("secret", "secret"));
}

TEST(PasswordHashTest, TokensAreRandomAndKeptAsDigests)
{
    // Tokens are 64 characters and fresh on each call. Their digest is deterministic, so a stored
    // digest can be found again from the token.
    const QString t = PasswordHash::newToken();
    EXPECT_EQ(t.size(), 64);
    EXPECT_NE(t, PasswordHash::newToken());
    EXPECT_EQ(PasswordHash::tokenHash(t), PasswordHash::tokenHash(t));
    EXPECT_NE(PasswordHash::tokenHash(t), t);
}

class PasswordChangeTest : public test::LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addOperator("zhang", "张三", "old-pw");
        // Logging in as zhang sets the operator whose name the dialog shows and whose row it
        // changes.
        loginAs("zhang");
    }

    // Owns the window and finds its three boxes by object name. It shows the window and waits for
    // activation, because key clicks are routed by focus.
    struct Dialog {
        explicit Dialog(Services& services) : window(services)
        {
            oldPwd = window.findChild<QLineEdit*>("EditOldPWD");
            newPwd = window.findChild<QLineEdit*>("EditNewPWD");
            confirm = window.findChild<QLineEdit*>("EditConfirmPWD");
            window.show();
            // Recorded rather than asserted, so each test decides whether it needs an active
            // window.
            activated = QTest::qWaitForWindowActive(&window);
        }
        // Types the three boxes, moving on with Enter; the last Enter saves.
        void enter(const QString& o, const QString& n, const QString& c)
        {
            for (QLineEdit* e : {oldPwd, newPwd, confirm})
                e->clear();
            oldPwd->setFocus();
            QTest::keyClicks(oldPwd, o);
            QTest::keyClick(oldPwd, Qt::Key_Return);
            // Enter moves focus on, so each later text goes to whatever box focus reached; if
            // Enter stopped moving focus, the keys would land in the wrong box.
            QTest::keyClicks(QApplication::focusWidget(), n);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), c);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        TFrmChangePWD window;
        QLineEdit* oldPwd;
        QLineEdit* newPwd;
        QLineEdit* confirm;
        bool activated = false;
    };

    // Reads the raw column, so a test can compare it unchanged or check it is not the plain text.
    QString stored() { return store->main().scalar("SELECT A_PassWord FROM Employee WHERE A_Code = 'zhang'").toString(); }
};

TEST_P(PasswordChangeTest, RefusalsComeInOrderAndChangeNothing)
{
    Dialog d(*services);
    ASSERT_TRUE(d.activated);
    EXPECT_EQ(d.window.windowTitle(), QStringLiteral("密码更改"));
    EXPECT_EQ(d.window.findChild<QLabel*>("LabelUser")->text(), QStringLiteral("张三"));
    const QString before = stored();

    // The confirmation is checked before the old password.
    d.enter("wrong", "new-pw", "new-pX");
    // Focus is sent to the confirmation box for the mismatch.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您两次输入的新密码不匹配，请重新输入。"));
    EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("温馨提示"));
    EXPECT_EQ(QApplication::focusWidget(), d.confirm);

    // With matching new passwords, the wrong old one now gives an error icon and sends focus back
    // to the old-password box.
    d.enter("wrong", "new-pw", "new-pw");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("原始密码验证错误，请重新输入。"));
    EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("警告"));
    EXPECT_EQ(prompter.shown.last().message.icon, Prompter::Icon::Error);
    EXPECT_EQ(QApplication::focusWidget(), d.oldPwd);

    // Refusals leave the dialog open and the stored hash as it was.
    EXPECT_TRUE(d.window.isVisible());
    EXPECT_EQ(stored(), before);
}

TEST_P(PasswordChangeTest, ChangeStoresAHashAndClosesTheDialog)
{
    Dialog d(*services);
    d.enter("old-pw", "new-pw", "new-pw");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("成功修改密码，请牢记！"));
    EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("温馨提示"));
    // Success closes the dialog with Accepted.
    EXPECT_EQ(d.window.result(), QDialog::Accepted);
    // The column must not hold the plain new password; verifying accepts the new one and rejects
    // the old.
    EXPECT_NE(stored(), QStringLiteral("new-pw"));
    OperatorPassword password(store->main(), "zhang");
    EXPECT_TRUE(password.verify("new-pw"));
    EXPECT_FALSE(password.verify("old-pw"));
}

TEST_P(PasswordChangeTest, EmptyNewPasswordMeansNone)
{
    // The operator code as typed at login finds the row without case.
    services->operatorSession().code = "ZHANG";
    Dialog d(*services);
    // Both new boxes are empty, which the dialog accepts as a change to no password.
    d.enter("old-pw", "", "");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("成功修改密码，请牢记！"));
    // The empty password is stored as an empty column, and it verifies with the empty attempt.
    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(OperatorPassword(store->main(), "zhang").verify(""));
}

TEST_P(PasswordChangeTest, ShowPasswordUnmasksAllThree)
{
    Dialog d(*services);
    auto* show = d.window.findChild<QCheckBox*>("CheckShowPWD");
    EXPECT_EQ(show->text(), QStringLiteral("显示密码"));
    // The box switches all three fields between Normal and Password echo together.
    show->setChecked(true);
    for (QLineEdit* e : {d.oldPwd, d.newPwd, d.confirm})
        EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
    show->setChecked(false);
    for (QLineEdit* e : {d.oldPwd, d.newPwd, d.confirm})
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
}

QM_ON_BOTH_ENGINES(PasswordChangeTest);

} // namespace
