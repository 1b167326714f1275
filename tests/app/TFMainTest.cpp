#include "app/TFMain.h"
#include "app/AppWindows.h"
#include "app/GroupBar.h"
#include "maintenance/ui/TFrmCompanyInfo.h"
#include "security/LoginService.h"
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include "maintenance/ui/TFrmSysInfo.h"
#include "printing/ui/TFrmReport.h"
#include "widgets/DataGrid.h"
#include "security/MenuRights.h"
#include "app/DesktopTools.h"
#include "support/UrlCatcher.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QPointer>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace qm;

namespace {

class TFMainTest : public test::WindowTest {
protected:
    int logLines(const QString& act)
    {
        return store->main().scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = ?", {act}).toInt();
    }
};

TEST_P(TFMainTest, CommandsCarryTheirNamesCaptionsAndShortcuts)
{
    TFMain main(*services);
    EXPECT_EQ(main.command("Act_Sales")->text(), QStringLiteral("送货开单"));
    EXPECT_EQ(main.command("Act_Excel")->text(), QStringLiteral("O&ffice Excel"));
    EXPECT_EQ(main.command("Act_Exit")->shortcut(), QKeySequence("Esc"));
    EXPECT_EQ(main.command("Act_Lock")->shortcut(), QKeySequence("Ctrl+Alt+L"));
    EXPECT_EQ(main.command("Act_Screencap")->shortcut(), QKeySequence("Ctrl+Alt+Q"));
    EXPECT_TRUE(main.windowTitle().endsWith(" Quillmark v2017"));
    EXPECT_FALSE(main.windowTitle().contains("  "));

    auto* item = main.findChild<QAction*>("Act_SalesItem");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("送货开单(&U)"));
    EXPECT_FALSE(main.findChild<QMenu*>("Menu_Help")->menuAction()->isVisible());
}

TEST_P(TFMainTest, ClosingAsksAndLogsOnlyOnYes)
{
    TFMain main(*services);
    main.setCloseWithoutAsking(false);
    main.show();
    prompter.answers = {Prompter::Answer::No};
    EXPECT_FALSE(main.close());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您确定要退出系统吗？"));
    EXPECT_EQ(logLines("退出"), 0);

    // Esc runs "退出系统", which closes and so asks again.
    prompter.answers = {Prompter::Answer::No};
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_EQ(prompter.shown.size(), 2);
    EXPECT_TRUE(main.isVisible());

    prompter.answers = {Prompter::Answer::Yes};
    EXPECT_TRUE(main.close());
    EXPECT_EQ(logLines("退出"), 1);
    EXPECT_EQ(store->main().scalar("SELECT A_ActLog FROM SysLog WHERE A_Act = '退出'").toString(),
              QStringLiteral("Quillmark v2017"));
}

TEST_P(TFMainTest, EscClosesTheWindowBesideTheMainWindowNotTheProgram)
{
    TFMain main(*services);
    RegisterAppWindows(main);
    main.setCloseWithoutAsking(false);
    main.show();
    const struct {
        const char* command;
        const char* window;
    } cases[] = {{"Act_SysLog", "FrmSysEvent"}, {"Act_User", "TFrmUser"}, {"Act_UserRight", "TFrmUserRight"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        prompter.clear();
        main.command(c.command)->trigger();
        QPointer<QWidget> window = main.findChild<QWidget*>(c.window);
        ASSERT_TRUE(window);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.data(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(prompter.texts().contains(QStringLiteral("您确定要退出系统吗？")));
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(!window || !window->isVisible());
    }
    // In the main window itself Esc still asks.
    prompter.clear();
    prompter.answers = {Prompter::Answer::No};
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确定要退出系统吗？")});
}

TEST_P(TFMainTest, BeforeLoginClosingAsksNothing)
{
    TFMain main(*services);
    main.show();
    EXPECT_TRUE(main.close());
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(logLines("退出"), 0);
}

TEST_P(TFMainTest, LogOutAsksFirst)
{
    TFMain main(*services);
    main.setCloseWithoutAsking(false);
    main.show();
    prompter.answers = {Prompter::Answer::No};
    main.command("Act_LogOut")->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您真的要注销系统吗？"));
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.closeWithoutAsking());
}

TEST_P(TFMainTest, SingleInstanceWindowsOpenOnceAndLogOnce)
{
    TFMain main(*services);
    int made = 0;
    main.setWindowFactory("Act_User", [&](Services&, QWidget* parent) -> QWidget* {
        ++made;
        return new QWidget(parent);
    });
    main.command("Act_User")->trigger();
    main.command("Act_User")->trigger();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = '进入' AND A_ActLog = '用户管理'").toInt(), 1);
}

TEST_P(TFMainTest, RightsHideCommandsSeparatorsMenusAndGroups)
{
    store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_XTWH, A_JCSJ, A_XSGL) "
                       "VALUES (2, 'clerk', '张三', '', '', '00100000000000000000000')");
    loginAs("clerk");
    TFMain main(*services);
    main.applyLogin(LoginService::sessionEffects(*services));
    EXPECT_FALSE(main.command("Act_CoInfo")->isVisible());
    EXPECT_TRUE(main.command("Act_Sales")->isVisible());
    EXPECT_TRUE(main.groupBar()->group("Group_System")->isHidden());
    EXPECT_FALSE(main.groupBar()->group("Group_Sales")->isHidden());
    EXPECT_FALSE(main.findChild<QAction*>("Menu_MasterAction")->isVisible());
    EXPECT_FALSE(main.findChild<QAction*>("Act_CoInfoItem")->isVisible());
    // The menu keeps "重新登录" and "退出系统".
    EXPECT_TRUE(main.findChild<QAction*>("Act_LogOutItem")->isVisible());
    EXPECT_TRUE(main.findChild<QAction*>("Act_ExitItem")->isVisible());
    EXPECT_EQ(main.greetingPaneText().right(3), QStringLiteral("张三！"));
}

TEST_P(TFMainTest, RenamedCaptionsReachTheMenu)
{
    TFMain main(*services);
    CommandCaptions captions;
    captions.actions = {{QStringLiteral("Act_Sales"), QStringLiteral("发货开单")}};
    captions.salesMenuTitle = QStringLiteral("发货管理(&X)");
    main.applyCaptions(captions);
    EXPECT_EQ(main.findChild<QAction*>("Act_SalesItem")->text(), QStringLiteral("发货开单(&U)"));
    EXPECT_EQ(main.findChild<QAction*>("Menu_SalesAction")->text(), QStringLiteral("发货管理(&X)"));
}

TEST_P(TFMainTest, DesktopShortcutOpensThisFirmOrSaysItFailed)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    TFMain main(*services);
    main.command("Act_Desktop")->trigger();
    QFile shortcut(home.filePath("Desktop/Quillmark v2017.desktop"));
    const bool written = shortcut.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(shortcut.readAll());
    const QStringList first = prompter.texts();

    // A desktop folder that cannot be written to: the message says so.
    prompter.clear();
    QDir(home.filePath("Desktop")).removeRecursively();
    QFile(home.filePath("Desktop")).open(QIODevice::WriteOnly);
    main.command("Act_Desktop")->trigger();
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    ASSERT_TRUE(written);
    EXPECT_EQ(first, QStringList{QStringLiteral("成功创建系统快捷方式到桌面！")});
    const QString dataDir = QDir(store->folder().root()).absolutePath();
    EXPECT_TRUE(text.contains(QStringLiteral("\"--data-dir\" \"%1\"\n").arg(dataDir))) << text.toStdString();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("创建桌面快捷方式失败"))) << prompter.lastText().toStdString();
    EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("错误"));
}

TEST_P(TFMainTest, ScreenCaptureWithoutToolSaysSo)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    TFMain main(*services);
    main.command("Act_Screencap")->trigger();
    qputenv("PATH", path);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("缺少截图所需的库文件！"));
    EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("错误"));
}

TEST_P(TFMainTest, ALostConnectionIsShownByACommandAndTheProgramGoesOn)
{
    TFMain main(*services);
    RegisterAppWindows(main);
    main.show();
    test::CloseAllConnections();

    // Opening the operators' window writes its "进入" line first.
    main.command("Act_User")->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(prompter.shown.isEmpty());
    EXPECT_EQ(prompter.shown.last().message.icon, Prompter::Icon::Error);
    EXPECT_EQ(main.findChild<QWidget*>("TFrmUser"), nullptr);
    EXPECT_TRUE(main.isVisible());

    // Closing the program still closes it, after saying its log line and
    // the work at close (the backup it may owe) failed.
    prompter.clear();
    prompter.answers = {Prompter::Answer::Yes};
    main.setCloseWithoutAsking(false);
    EXPECT_TRUE(main.close());
    ASSERT_EQ(prompter.shown.size(), 3);
    EXPECT_EQ(prompter.shown[1].message.icon, Prompter::Icon::Error);
    EXPECT_EQ(prompter.shown[2].message.icon, Prompter::Icon::Error);
}

// The parameters window opens from its command; field word 1 saved as 发货
// renames the note commands and the menu at once.
TEST_P(TFMainTest, SavedFieldWordsRenameTheCommands)
{
    TFMain main(*services);
    RegisterAppWindows(main);
    main.show();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TFrmSysInfo*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        opened = true;
        w->tabs()->setCurrentIndex(3);
        w->wordsGrid()->item(0, 2)->setText(QStringLiteral("发货"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BtnOK")), Qt::LeftButton);
    });
    main.command("Act_SysSet")->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("系统参数设置成功！"));
    EXPECT_EQ(main.command("Act_Sales")->text(), QStringLiteral("发货开单"));
    EXPECT_EQ(main.command("Act_SalesParam")->text(), QStringLiteral("发货单参数设置"));
    EXPECT_EQ(main.findChild<QAction*>("Menu_SalesAction")->text(), QStringLiteral("发货管理(&X)"));
}

// "公司信息" opens the company window; a saved name is in the caption at once.
TEST_P(TFMainTest, TheCompanyWindowRenamesTheCaptionOnSave)
{
    TFMain main(*services);
    RegisterAppWindows(main);
    main.show();
    ASSERT_EQ(main.windowTitle(), QStringLiteral("我的公司 ") + Services::appTitle());
    bool driven = false;
    QTimer::singleShot(0, &main, [&] {
        auto* window = main.findChild<TFrmCompanyInfo*>();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("公司信息设置"));
        test::ClickCommand(window, "Act_Edit");
        window->box("CPName")->setText("新星贸易");
        test::ClickCommand(window, "Act_Save");
        window->close();
        driven = true;
    });
    main.command("Act_CoInfo")->trigger();
    EXPECT_TRUE(driven);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("新星贸易 ") + Services::appTitle());
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM SysLog WHERE A_ActLog = '公司信息'").toInt(), 2);
}

// "打印样式设计" logs its entry and opens the template window over the list templates.
TEST_P(TFMainTest, PrintStyleOpensTheTemplateWindow)
{
    TFMain main(*services);
    RegisterAppWindows(main);
    main.show();
    int rows = -1;
    QString title;
    QTimer::singleShot(0, &main, [&] {
        auto* window = qobject_cast<TFrmReport*>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        title = window->windowTitle();
        rows = window->grid()->model()->rowCount();
        window->close();
    });
    main.command("Act_PrintStyle")->trigger();
    EXPECT_EQ(title, QStringLiteral("打印样式管理"));
    EXPECT_EQ(rows, 23); // six lists, eleven statistics tables and six statistics charts
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = '进入' AND A_ActLog = '打印样式设计'").toInt(),
              1);
}

// A window command whose window is not registered (a build without it) says
// so instead of doing nothing.
TEST_P(TFMainTest, ACommandWithoutItsWindowSaysSo)
{
    TFMain main(*services);
    main.show();
    main.command("Act_SaleReport")->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("“送货报表”功能暂未开放。"));
}

// The messaging commands open their windows, each logging its entry.
TEST_P(TFMainTest, MessagingCommandsOpenTheirWindows)
{
    TFMain main(*services);
    RegisterAppWindows(main);
    main.show();
    const QList<QPair<const char*, QString>> commands = {{"Act_SMSSend", QStringLiteral("短信发送（严禁使用本软件发送非法短信）")},
                                                         {"Act_SMSInfo", QStringLiteral("短信设置")},
                                                         {"Act_SMSSendQuery", QStringLiteral("短信发送记录")},
                                                         {"Act_BaseSMS", QStringLiteral("短信常用短语库")}};
    for (const auto& [command, title] : commands) {
        QString shown;
        QTimer::singleShot(0, &main, [&] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_TRUE(window);
            shown = window->windowTitle();
            window->close();
        });
        main.command(command)->trigger();
        EXPECT_EQ(shown, title) << command;
    }
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = '进入' AND A_ActLog LIKE '短信%'").toInt(), 4);
}

// 使用帮助 opens the manual built with the program, and every page part and
// picture the manual shows is there.
TEST_P(TFMainTest, HelpOpensTheManualWithAllItsPictures)
{
    const QString manual = DesktopTools::helpManual();
    ASSERT_FALSE(manual.isEmpty());
    QFile page(manual);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("使用帮助")));
    const QRegularExpression reference(QStringLiteral(R"re((?:src|href)="([^"#:]+)")re"));
    int references = 0;
    for (auto match = reference.globalMatch(html); match.hasNext(); ++references) {
        const QString part = match.next().captured(1);
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(manual).dir().filePath(part))) << part.toStdString();
    }
    EXPECT_GT(references, 10);

    test::UrlCatcher opened(QStringLiteral("file"));
    TFMain main(*services);
    main.command("Action16")->trigger();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first().toLocalFile(), manual);
}

} // namespace

QM_ON_BOTH_ENGINES(TFMainTest);
