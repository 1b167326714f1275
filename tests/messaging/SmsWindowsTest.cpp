#include "MessagingFixture.h"
#include "messaging/SendLog.h"
#include "messaging/SmsPhrases.h"
#include "messaging/ui/PhraseTree.h"
#include "messaging/ui/ReceiverBox.h"
#include "messaging/ui/TFrmBaseSMS.h"
#include "messaging/ui/TFrmBaseSMSAdd.h"
#include "messaging/ui/TFrmChangeSMSPWD.h"
#include "messaging/ui/TFrmSMS.h"
#include "messaging/ui/TFrmSMSPhraseFilter.h"
#include "messaging/ui/TFrmSMSProperty.h"
#include "messaging/ui/TFrmSMSSend.h"
#include "messaging/ui/TFrmSMSSendEvent.h"
#include "messaging/ui/TFrmSMSinfo.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace qm;

namespace {

class SmsWindowsTest : public test::MessagingTest {
protected:
    QString setting(int id) { return Settings(store->main()).text(id); }
    QString lastLogText() { return SendLog(store->sendLog()).last(1).value(0).text; }
};

TEST_P(SmsWindowsTest, BulkWindowCountsFiltersImportsAndSendsSignedAtTheHead)
{
    Settings settings(store->main());
    settings.set(1043, QStringLiteral("Y"));
    settings.set(1045, QStringLiteral("-1"));
    settings.set(1044, QStringLiteral("上次的内容"));
    TFrmSMSSend window(*services);
    window.show();
    EXPECT_EQ(window.content()->toPlainText(), QStringLiteral("上次的内容"));
    EXPECT_TRUE(window.autoSign()->isChecked());

    window.receivers()->setPlainText(QStringLiteral("123,13812345678,13812345678,1381234567"));
    EXPECT_EQ(window.numberCounter(), QStringLiteral("有效号码数：1"));
    window.filterDuplicates();
    EXPECT_EQ(window.receivers()->toPlainText(), QStringLiteral("13812345678"));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("过滤完毕，共1条号码重复！"));

    window.setCustomerPicker([](QWidget*) {
        return QStringList{QStringLiteral("13912345678"), QStringLiteral("13812345678"), QStringLiteral("  ")};
    });
    window.importCustomers();
    EXPECT_EQ(window.receivers()->toPlainText(), QStringLiteral("13812345678,13912345678"));

    const QString content(60, QChar(u'货'));
    window.content()->setPlainText(content);
    EXPECT_EQ(window.contentCounter(), QStringLiteral("当前字符数：66 条数：1"));
    window.autoSign()->setChecked(false);
    EXPECT_EQ(window.contentCounter(), QStringLiteral("当前字符数：60 条数：1"));
    window.autoSign()->setChecked(true);

    provider.answers = {QStringLiteral("0")};
    EXPECT_TRUE(window.send());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("短信发送成功！"));
    EXPECT_TRUE(window.isVisible());
    const QString sent = QStringLiteral("【新星五金】") + content + QStringLiteral("【】");
    EXPECT_EQ(provider.requests.last().form.value(QStringLiteral("content")), sent);
    EXPECT_EQ(lastLogText(), sent);

    window.content()->setPlainText(QStringLiteral("下次再发"));
    window.autoSign()->setChecked(false);
    window.reject();
    EXPECT_EQ(setting(1043), QStringLiteral("N"));
    EXPECT_EQ(setting(1044), QStringLiteral("下次再发"));
}

TEST_P(SmsWindowsTest, BulkWindowRefusesBlanksAndBadNumbers)
{
    TFrmSMSSend window(*services);
    window.show();
    window.content()->setPlainText(QStringLiteral("内容"));
    EXPECT_FALSE(window.send());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("手机号码不能为空！"));
    window.receivers()->setPlainText(QStringLiteral("13812345678"));
    window.content()->clear();
    EXPECT_FALSE(window.send());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("短信内容不能为空！"));
    window.content()->setPlainText(QStringLiteral("内容"));
    window.receivers()->setPlainText(QStringLiteral("13812345678,2381234567"));
    EXPECT_FALSE(window.send());
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("2381234567")));
    EXPECT_TRUE(provider.requests.isEmpty());

    // Typed keys other than digits and the comma do nothing; pasted lists keep their numbers.
    window.receivers()->clear();
    window.receivers()->setFocus();
    QTest::keyClicks(window.receivers(), QStringLiteral("138a,b9 1"));
    EXPECT_EQ(window.receivers()->toPlainText(), QStringLiteral("138,91"));
    EXPECT_EQ(ReceiverBox::cleaned(QStringLiteral("13812345678\n13912345678；13712345678")),
              QStringLiteral("13812345678,13912345678,13712345678"));
}

TEST_P(SmsWindowsTest, NoteWindowFillsTemplatesChecksTheReceiverAndClosesAfterASend)
{
    Settings(store->main()).set(1042, QStringLiteral("Y"));
    NoteMessage note{QStringLiteral("138123456789"), QStringLiteral("王经理"), QStringLiteral("XSD-0001"),
                     QDate(2026, 3, 5)};
    TFrmSMS window(*services, store->sendLog(), note);
    window.show();
    EXPECT_EQ(window.content()->toPlainText(),
              QStringLiteral("王经理您好，您订的货已于2026年03月05日发货，单号：XSD-0001。"));
    window.templates()->setCurrentIndex(2);
    EXPECT_TRUE(window.content()->toPlainText().contains(QStringLiteral("单号为XSD-0001的货物已发出")));

    EXPECT_FALSE(window.send());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("接收号码无效！"));
    EXPECT_TRUE(provider.requests.isEmpty());

    window.receiver()->setText(QStringLiteral("13812345678"));
    provider.answers = {QStringLiteral("-1")};
    EXPECT_FALSE(window.send());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(sendLogRows(), 0);

    provider.answers = {QStringLiteral("0")};
    EXPECT_TRUE(window.send());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // At the tail: no brackets after the signature.
    EXPECT_EQ(lastLogText(), window.content()->toPlainText() + QStringLiteral("【新星五金】"));
    EXPECT_EQ(setting(1042), QStringLiteral("Y"));
}

TEST_P(SmsWindowsTest, SendLogWindowListsCopiesClearsAndLogsItsExit)
{
    for (int i = 1; i <= 3; ++i)
        SendLog(store->sendLog())
            .write({0, QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("13812345678"),
                    QDateTime(QDate(2026, 12, i), QTime(10, 0)), QStringLiteral("第%1条").arg(i),
                    QStringLiteral("127.0.0.1"), QStringLiteral("desk")});
    {
        TFrmSMSSendEvent window(*services);
        window.show();
        EXPECT_EQ(window.grid()->model()->rowCount(), 3);
        EXPECT_EQ(window.currentEntry().text, QStringLiteral("第3条"));
        window.setNewestFirst(false);
        EXPECT_EQ(window.currentEntry().text, QStringLiteral("第1条"));

        TFrmSMSProperty detail(window, prompter);
        detail.next();
        EXPECT_EQ(window.currentEntry().text, QStringLiteral("第2条"));
        EXPECT_EQ(detail.findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("第2条")) << "the dialog follows";
        detail.copyToClipboard();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("属性已经复制到剪贴板！"));
        const QString copied = QApplication::clipboard()->text();
        EXPECT_EQ(copied, SendLog::propertyText(window.currentEntry()));
        EXPECT_TRUE(copied.startsWith(QStringLiteral("    日期:\t2026-12-02")));
        EXPECT_TRUE(copied.endsWith(QStringLiteral("    描述:\r\n第2条")));

        prompter.answers = {Prompter::Answer::Yes};
        window.clearLog();
        EXPECT_EQ(prompter.shown.at(prompter.shown.size() - 1).message.text, QStringLiteral("您确定要清空日志记录吗？"));
        EXPECT_EQ(window.grid()->model()->rowCount(), 0);
        window.printLog(true);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));
        window.close();
    }
    EXPECT_EQ(sendLogRows(), 0);
    EXPECT_EQ(store->main().scalar(QStringLiteral("SELECT A_ActLog FROM SysLog WHERE A_Act = ?"), {QStringLiteral("退出")})
                  .toString(),
              QStringLiteral("短信发送查询"));
}

// An operator without the phrase rights (28–32) or the send-log rights
// (20–22) is told so before any question or dialog, and nothing changes.
TEST_P(SmsWindowsTest, PhraseAndSendLogCommandsNeedTheirRights)
{
    store->main().exec(QStringLiteral("INSERT INTO Employee (A_ID, A_Code, A_Name, A_XTWH, A_JCSJ, A_XSGL) "
                                      "VALUES (2, 'clerk', '张三', ?, ?, ?)"),
                       {QString(40, u'1'), QString(27, u'1'), QString(19, u'1')});
    SmsPhrases(store->main()).add(QStringLiteral("通知"), QStringLiteral("明天到货"), QStringLiteral("admin"),
                                  QStringLiteral("管理员"), QDateTime::currentDateTime());
    SendLog(store->sendLog())
        .write({0, QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("13812345678"),
                QDateTime(QDate(2026, 12, 1), QTime(10, 0)), QStringLiteral("已发"), QStringLiteral("127.0.0.1"),
                QStringLiteral("desk")});
    loginAs(QStringLiteral("clerk"));
    const QStringList refused{QStringLiteral("您没有该操作权限！")};

    TFrmBaseSMS library(*services);
    library.show();
    bool dialogShown = false;
    library.setDialogRunner([&](QDialog&) { dialogShown = true; });
    library.grid()->setCurrentRow(0);
    const std::vector<std::pair<const char*, std::function<void()>>> phraseCommands = {
        {"新增", [&] { library.addPhrase(); }},
        {"编辑", [&] { library.editPhrase(); }},
        {"删除", [&] { library.deletePhrases(); }},
        {"预览", [&] { library.printList(true, false); }},
        {"设计", [&] { library.printList(false, true); }},
    };
    for (const auto& [name, run] : phraseCommands) {
        prompter.clear();
        prompter.answers = {Prompter::Answer::Yes};
        run();
        EXPECT_EQ(prompter.texts(), refused) << name;
    }
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(SmsPhrases(store->main()).types(), QStringList{QStringLiteral("通知")});
    EXPECT_EQ(library.grid()->model()->rowCount(), 1);

    TFrmSMSSendEvent sendLog(*services);
    sendLog.show();
    const std::vector<std::pair<const char*, std::function<void()>>> logCommands = {
        {"清空", [&] { sendLog.clearLog(); }},
        {"预览", [&] { sendLog.printLog(true); }},
        {"打印", [&] { sendLog.printLog(false); }},
        {"设计", [&] { sendLog.designTemplate(); }},
    };
    for (const auto& [name, run] : logCommands) {
        prompter.clear();
        prompter.answers = {Prompter::Answer::Yes};
        run();
        EXPECT_EQ(prompter.texts(), refused) << name;
    }
    EXPECT_EQ(sendLogRows(), 1);
}

TEST_P(SmsWindowsTest, PhraseLibraryAddsTypesRenamesAndDeletes)
{
    TFrmBaseSMS library(*services);
    library.show();
    library.setDialogRunner([](QDialog& dialog) {
        auto& add = static_cast<TFrmBaseSMSAdd&>(dialog);
        add.type()->setCurrentText(QStringLiteral("催款"));
        add.text()->setPlainText(QStringLiteral("请及时付款"));
        EXPECT_TRUE(add.save(true));
        // Saving and adding keeps the dialog open with the same type and no text.
        EXPECT_EQ(add.type()->currentText(), QStringLiteral("催款"));
        EXPECT_TRUE(add.text()->toPlainText().isEmpty());
        EXPECT_FALSE(add.save(false));
        add.text()->setPlainText(QStringLiteral("再次提醒付款"));
        EXPECT_TRUE(add.save(false));
    });
    library.addPhrase();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("短信内容不能为空！")});
    EXPECT_EQ(library.tree()->selectedType(), QStringLiteral("催款"));
    EXPECT_EQ(library.grid()->model()->rowCount(), 2);

    library.renameType(QStringLiteral("催款"), QStringLiteral("收款提醒"));
    EXPECT_EQ(SmsPhrases(store->main()).types(), QStringList{QStringLiteral("收款提醒")});

    library.tree()->setTypes(SmsPhrases(store->main()).types());
    library.tree()->selectType(QStringLiteral("收款提醒"));
    library.grid()->setCurrentRow(0);
    prompter.answers = {Prompter::Answer::Yes};
    library.deletePhrases();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("你确定要删除当前记录吗？"));
    EXPECT_EQ(library.grid()->model()->rowCount(), 1);
    EXPECT_EQ(store->main()
                  .scalar(QStringLiteral("SELECT A_ActLog FROM SysLog WHERE A_Act = ?"), {QStringLiteral("删除")})
                  .toString(),
              QStringLiteral("短信常用短语 类型：收款提醒 短信内容：请及时付款"));
}

TEST_P(SmsWindowsTest, PickedPhraseIsWholeAndSavedPhraseGetsItsType)
{
    const QString longText(600, QChar(u'长'));
    SmsPhrases(store->main()).add(QStringLiteral("通知"), longText, QStringLiteral("admin"), QStringLiteral("管理员"),
                                  QDateTime::currentDateTime());
    TFrmSMSPhraseFilter picker(*services);
    picker.show();
    EXPECT_EQ(picker.grid()->currentValue(QStringLiteral("fName")).toString().length(), 500);
    picker.choose();
    EXPECT_EQ(picker.chosenText(), longText);

    TFrmBaseSMSAdd2 save(*services, QStringLiteral("新的短语"));
    EXPECT_FALSE(save.save());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("短信类型不能为空！"));
    save.type()->setCurrentText(QStringLiteral("问候"));
    EXPECT_TRUE(save.save());
    EXPECT_EQ(SmsPhrases(store->main()).types(), (QStringList{QStringLiteral("通知"), QStringLiteral("问候")}));
}

TEST_P(SmsWindowsTest, SettingsWindowSavesAsksTheBalanceAndChangesThePassword)
{
    TFrmSMSinfo window(*services);
    window.show();
    EXPECT_EQ(window.password()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.gatewayAddress()->text(), provider.address());

    provider.answers = {QStringLiteral("123.5")};
    window.queryBalance();
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("您当前账户可用余额为：\n\n")));
    EXPECT_TRUE(prompter.lastText().endsWith(QStringLiteral("(123.5元)")));
    provider.answers = {QStringLiteral("-03")};
    window.queryBalance();
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("您的短信账号或密码错误")));

    window.setPasswordDialogRunner([this](TFrmChangeSMSPWD& dialog) {
        EXPECT_EQ(dialog.newPassword()->echoMode(), QLineEdit::Password);
        dialog.oldPassword()->setText(kPassword);
        dialog.newPassword()->setText(QStringLiteral("n1"));
        dialog.confirmation()->setText(QStringLiteral("n2"));
        dialog.confirm();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("您两次输入的新密码不匹配，请重新输入。"));
        dialog.confirmation()->setText(QStringLiteral("n1"));
        dialog.confirm();
    });
    provider.answers = {QStringLiteral("000")};
    window.changePassword();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("密码修改成功，请重新设定账号密码！"));
    EXPECT_EQ(provider.requests.last().form.value(QStringLiteral("newpassword")), QStringLiteral("n1"));
    EXPECT_EQ(setting(1035), kPassword);

    // "默认内容" always goes into template one.
    window.templateTabs()->setCurrentIndex(2);
    window.templateText(0)->clear();
    const QString third = window.templateText(2)->toPlainText();
    window.putDefaultTemplate();
    EXPECT_EQ(window.templateText(0)->toPlainText(), QStringLiteral("[联系人]您好，您订的货已于[送货日期]发货，单号：[送货单号]。"));
    EXPECT_EQ(window.templateText(2)->toPlainText(), third);
    window.templateText(2)->moveCursor(QTextCursor::End);
    window.insertVariable(QStringLiteral("送货单号"));
    EXPECT_EQ(window.templateText(2)->toPlainText(), third + QStringLiteral("[送货单号]"));

    window.gatewayAddress()->setText(QStringLiteral("http://sms.example.com"));
    EXPECT_FALSE(window.save());
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("HTTPS")));
    window.gatewayAddress()->setText(QStringLiteral("https://sms.example.com/api"));
    window.sendMode()->setCurrentIndex(2);
    window.atHead()->setChecked(true);
    EXPECT_TRUE(window.save());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("短信设置成功！"));
    EXPECT_EQ(setting(1041), QStringLiteral("2"));
    EXPECT_EQ(services->settings().value(1041), QStringLiteral("2"));
    EXPECT_EQ(setting(1045), QStringLiteral("-1"));
    EXPECT_EQ(setting(1203), QStringLiteral("https://sms.example.com/api"));
    EXPECT_EQ(setting(1038), third + QStringLiteral("[送货单号]"));
}

QM_ON_BOTH_ENGINES(SmsWindowsTest);

} // namespace
