/*
 * Tests the screen-lock dialog: it covers the screen, unlocks only for the logged-in operator's
 * current password, and offers a tray button and a confirmation prompt. LockTest adds two
 * operators to LoginFixture and logs in as zhang; each TEST_P runs once for every parameter that
 * the macro at the end instantiates.
 */
#include "LoginFixture.h"

#include "security/OperatorPassword.h"
#include "security/ui/TFrmSysLock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace qm;

namespace {

class LockTest : public test::LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addOperator("zhang", "张三", "lock-pw");
        // A second operator supplies a password that exists but belongs to someone else.
        addOperator("li", "李四", "other-pw");
        loginAs("zhang");
        services->operatorSession().code = "ZHANG"; // as typed at login
    }
};

TEST_P(LockTest, AcceptsOnlyTheOperatorsCurrentPassword)
{
    TFrmSysLock lock(*services);
    QSignalSpy locked(&lock, &TFrmSysLock::locked);
    QSignalSpy unlocked(&lock, &TFrmSysLock::unlocked);
    lock.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lock));
    EXPECT_EQ(locked.count(), 1);
    EXPECT_EQ(lock.findChild<QLabel*>("LabelHint")->text(),
              QStringLiteral("当前系统正在使用中，并被锁定。继续使用系统，请输入您的密码。"));
    EXPECT_EQ(lock.findChild<QLabel*>("LabelUser")->text(), QStringLiteral("当前用户： ZHANG(张三)"));
    // It covers the screen.
    EXPECT_EQ(lock.geometry(), lock.screen()->geometry());

    auto* edit = lock.findChild<QLineEdit*>("EditPassword");
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // Esc and closing leave it locked.
    QTest::keyClick(edit, Qt::Key_Escape);
    // close() returns false, so the dialog refuses to close while it is locked.
    EXPECT_FALSE(lock.close());
    EXPECT_TRUE(lock.isVisible());

    // Another operator's password, an empty one, and the old one after a change all fail.
    ASSERT_TRUE(OperatorPassword(store->main(), "zhang").change("lock-pw", "new-pw", "new-pw").changed);
    for (const char* wrong : {"other-pw", "", "lock-pw", "NEW-PW"}) {
        SCOPED_TRACE(wrong);
        // Cleared each round so lastText and shown reflect only this attempt.
        prompter.clear();
        QTest::keyClicks(edit, wrong);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("密码错误，请重新输入。"));
        EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("提示"));
        // Each refusal empties the box, so the next keyClicks types into empty text.
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_TRUE(lock.isVisible());
    }
    EXPECT_EQ(unlocked.count(), 0);

    prompter.clear();
    QTest::keyClicks(edit, "new-pw");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(lock.result(), QDialog::Accepted);
    EXPECT_EQ(unlocked.count(), 1);
}

TEST_P(LockTest, AsksFirstAndOffersTheTray)
{
    // One queued Cancel answers the first confirmation; the second call, with no answer left in
    // the queue, returns true.
    prompter.answers = {Prompter::Answer::Cancel};
    EXPECT_FALSE(TFrmSysLock::confirmLock(*services, nullptr));
    const Prompter::Message& asked = prompter.shown.last().message;
    EXPECT_EQ(asked.text, QStringLiteral("您确定将系统进入锁屏状态吗？"));
    EXPECT_EQ(asked.caption, QStringLiteral("提示"));
    EXPECT_EQ(asked.icon, Prompter::Icon::Question);
    EXPECT_EQ(asked.buttons, Prompter::Buttons::OkCancel);
    EXPECT_TRUE(TFrmSysLock::confirmLock(*services, nullptr));

    TFrmSysLock lock(*services);
    QSignalSpy tray(&lock, &TFrmSysLock::trayRequested);
    lock.show();
    auto* button = lock.findChild<QPushButton*>("BtnTray");
    EXPECT_EQ(button->text(), QStringLiteral("系统托盘"));
    button->click();
    EXPECT_EQ(tray.count(), 1);
    EXPECT_TRUE(lock.isVisible());

    // The program may end while locked.
    lock.release();
    EXPECT_FALSE(lock.isVisible());
}

QM_ON_BOTH_ENGINES(LockTest);

} // namespace
