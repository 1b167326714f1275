/*
 * These tests cover the system log viewer TFrmSysEvent, the detail dialog that follows it, the
 * rights check on clearing and printing, and the xlsx export. SetUp writes five entries, "第1条" to
 * "第5条", in that order, so "第5条" is the newest and heads the list by default. Each test builds its
 * own window on the stack from the shared services and drives it by keys, by actions found by
 * object name, or directly through its methods. Prompter records every question and answers from a
 * queue, which is how the tests both steer the window and check what it said.
 */
#include "security/SysLogView.h"
#include "security/ui/TFrmLogProperty.h"
#include "security/ui/TFrmSysEvent.h"
#include "support/WindowTest.h"
#include "support/XlsxDump.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>

using namespace qm;

namespace {

class SysEventWindowTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Written oldest to newest, so the list order can be checked against the numbers in the
        // text.
        for (int i = 1; i <= 5; ++i)
            services->writeLog("进入", QStringLiteral("第%1条").arg(i));
    }
};

TEST_P(SysEventWindowTest, NewestFirstThenOldestFirstAndKeys)
{
    TFrmSysEvent window(*services);
    window.show();
    EXPECT_EQ(window.currentEntry().description, QStringLiteral("第5条"));
    // F4 goes to the last row, which is the oldest entry when the list is newest first.
    QTest::keyClick(&window, Qt::Key_F4);
    EXPECT_EQ(window.currentEntry().description, QStringLiteral("第1条"));
    // From the last row, F2 steps back one row to "第2条", so F2 moves to the previous row.
    QTest::keyClick(&window, Qt::Key_F2);
    EXPECT_EQ(window.currentEntry().description, QStringLiteral("第2条"));
    // F1 goes back to the first row.
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(window.currentEntry().description, QStringLiteral("第5条"));

    // Switching to oldest first puts the cursor on the new first row.
    window.setNewestFirst(false);
    EXPECT_EQ(window.currentEntry().description, QStringLiteral("第1条"));
    // F3 steps forward one row.
    QTest::keyClick(&window, Qt::Key_F3);
    EXPECT_EQ(window.currentEntry().description, QStringLiteral("第2条"));
}

TEST_P(SysEventWindowTest, DetailDialogFollowsAndCopies)
{
    TFrmSysEvent window(*services);
    window.show();
    // The dialog is tied to the window, so next() moves the window's current row, from "第5条" to
    // "第4条".
    TFrmLogProperty dialog(window, prompter);
    dialog.next();
    EXPECT_EQ(window.currentEntry().description, QStringLiteral("第4条"));
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("第4条")) << "the dialog follows";
    dialog.copyToClipboard();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("属性已经复制到剪贴板！"));
    // The clipboard text is built by LogPropertyText, the same formatter the other file checks
    // line by line.
    EXPECT_EQ(QApplication::clipboard()->text(), LogPropertyText(window.currentEntry()));
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("    描述:\r\n第4条"));
}

TEST_P(SysEventWindowTest, ClearAndCloseLogTheirWay)
{
    {
        TFrmSysEvent window(*services);
        window.show();
        // Yes confirms the clear question.
        prompter.answers = {Prompter::Answer::Yes};
        window.findChild<QAction*>("act_Clear")->trigger();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("您确定要清空日志记录吗？"));
        EXPECT_EQ(window.grid()->model()->rowCount(), 0);
        // Printing an empty grid is refused with the empty-table message.
        window.findChild<QAction*>("act_Print")->trigger();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));
        window.close();
    }
    // Closing logs an exit line with the viewer's caption.
    EXPECT_EQ(store->main().scalar("SELECT A_ActLog FROM SysLog WHERE A_Act = '退出'").toString(),
              QStringLiteral("系统日志查询"));
    EXPECT_TRUE(QFile::exists(store->folder().configIni()));
}

// An operator who may read the log but not clear or print it is told so,
// before any question, and the log stays as it is.
TEST_P(SysEventWindowTest, ClearAndPrintNeedTheirRights)
{
    // Thirteen '1' characters do not reach the positions that the clearing and printing rights
    // use, so clerk has neither right.
    store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_XTWH) VALUES (2, 'clerk', '张三', ?)",
                       {QString(13, '1')});
    loginAs("clerk");
    TFrmSysEvent window(*services);
    window.show();
    const int before = window.grid()->model()->rowCount();
    // Each action gets a queued Yes, so any question it asked would be accepted. The exact
    // one-message list therefore shows no question came.
    for (const char* action : {"act_Clear", "act_Preview", "act_Print"}) {
        prompter.clear();
        prompter.answers = {Prompter::Answer::Yes};
        window.findChild<QAction*>(action)->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您没有该操作权限！")}) << action;
    }
    // The log keeps every row.
    EXPECT_EQ(window.grid()->model()->rowCount(), before);
}

// "导出": the log as listed, under the title "系统日志记录", logged under the viewer's caption.
TEST_P(SysEventWindowTest, ExportWritesTheListedLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.xlsx"));
    QTextBrowser opened;
    // Opening the exported file goes to this QTextBrowser instead of the desktop; the handler is
    // removed right after the export.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    TFrmSysEvent window(*services);
    // The chooser returns the fixed path instead of asking.
    window.setExportFileChooser([&](QWidget*, const QString&) { return file; });
    window.findChild<QAction*>(QStringLiteral("act_Export"))->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    const test::XlsxDump d = test::ReadXlsx(file);
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    EXPECT_EQ(d.sheets, QStringList{QStringLiteral("系统日志记录")});
    // Row 2 holds the column headings, including columns hidden in the grid.
    EXPECT_EQ(d.text(QStringLiteral("B2")), QStringLiteral("操作员编号")) << "hidden columns too";
    // Data starts on row 3 and follows the listed order, newest first.
    EXPECT_EQ(d.text(QStringLiteral("G3")), QStringLiteral("第5条")) << "newest first, as listed";
    EXPECT_EQ(d.text(QStringLiteral("G7")), QStringLiteral("第1条"));
    EXPECT_EQ(d.cell(QStringLiteral("H3")).type, QStringLiteral("n")) << "the log number is a number";
    // The export itself is logged once with its own message.
    EXPECT_EQ(services->db().scalar(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act = ? AND A_ActLog = ?"),
                                    {QStringLiteral("导出"), QStringLiteral("[系统日志记录]导出成功！")}).toInt(),
              1);
    EXPECT_EQ(opened.source(), QUrl::fromLocalFile(file));
}

} // namespace

QM_ON_BOTH_ENGINES(SysEventWindowTest);
