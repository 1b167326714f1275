/*
 * These tests check how log entries are shown, then how the log commands handle rights,
 * confirmation and the print template. LogTypeImage maps an action name to an image index, and
 * LogPropertyText builds the clipboard text for one entry. SysLogCommandsTest adds a clerk who may
 * read the log but may neither clear nor print it. It then runs clear() and templateReady() as
 * clerk and as admin, with Prompter recording each question and giving queued answers.
 */
#include "security/SysLogView.h"
#include "support/WindowTest.h"

using namespace qm;

namespace {

TEST(SysLogViewTest, TypeImagesAndClipboardText)
{
    // The empty action maps to 39, the same index as 新增.
    const QList<QPair<const char*, int>> images = {{"进入", 40}, {"退出", 41}, {"删除", 44}, {"打印", 9},
                                                   {"导出", 8},  {"导入", 7},  {"审核", 42}, {"反审", 43},
                                                   {"新增", 39}, {"", 39}};
    for (const auto& [act, image] : images)
        EXPECT_EQ(LogTypeImage(QString::fromUtf8(act)), image) << act;

    // LogEntry fields in order: id, operator code, name, host, IP address, time, action and
    // description.
    LogEntry e{7, "admin", "系统管理员", "shop-pc", "192.168.1.5", QDateTime(QDate(2026, 12, 13), QTime(9, 5, 1)),
               "新增", "送货开单 单据编号：XSD-20261213-0001"};
    // Each field is a padded label, a tab and its value, ending in CRLF. The description goes on
    // its own line after "描述:" and has no trailing CRLF.
    EXPECT_EQ(LogPropertyText(e), QStringLiteral("    日期:\t2026-12-13 09:05:01\r\n"
                                                 "    类型:\t新增\r\n"
                                                 "用户编号:\tadmin\r\n"
                                                 "用户名称:\t系统管理员\r\n"
                                                 "计 算 机:\tshop-pc\r\n"
                                                 "  IP地址:\t192.168.1.5\r\n"
                                                 "  日志ID:\t7\r\n"
                                                 "    描述:\r\n送货开单 单据编号：XSD-20261213-0001"));
}

class SysLogCommandsTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_XTWH) VALUES (2, 'clerk', '张三', ?)",
                           {QString(13, '1') + "0" + "0"}); // read the log, no clearing, no printing
    }
    int rows() { return store->main().scalar("SELECT COUNT(*) FROM SysLog").toInt(); }
};

TEST_P(SysLogCommandsTest, ClearingNeedsTheRightAndAYes)
{
    // One row, so clearing has something to remove.
    services->writeLog("进入", "系统");
    // Without the right nothing is asked: the window has said why already.
    loginAs("clerk");
    // Without the right, clear returns false and asks nothing.
    EXPECT_FALSE(SysLogCommands(*services).clear(nullptr));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(rows(), 1);

    loginAs("admin");
    prompter.answers = {Prompter::Answer::No};
    // Answering No leaves the row and returns false.
    EXPECT_FALSE(SysLogCommands(*services).clear(nullptr));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您确定要清空日志记录吗？"));
    EXPECT_EQ(rows(), 1);
    // Once the queued No is used, this call clears the table and returns true.
    EXPECT_TRUE(SysLogCommands(*services).clear(nullptr));
    EXPECT_EQ(rows(), 0);
}

TEST_P(SysLogCommandsTest, PrintingNeedsRightRowsAndTheTemplate)
{
    // Without the shipped log template, as after someone deleted it.
    store->main().exec("DELETE FROM tReportInfo WHERE A_Code = 'S001'");
    SysLogCommands commands(*services);
    // The empty table is reported before the template is looked for.
    EXPECT_FALSE(commands.templateReady(nullptr, true, nullptr));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));

    services->writeLog("进入", "系统");
    EXPECT_FALSE(commands.templateReady(nullptr, true, nullptr));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("该打印样式不存在，请重新设置编号为“S001”的打印样式！"));

    // With the template stored, its bytes come back through the out pointer.
    store->main().exec("INSERT INTO tReportInfo (A_Code, A_Name, A_Report) VALUES ('S001', '系统日志', ?)",
                       {QByteArray("{}")});
    QByteArray bytes;
    EXPECT_TRUE(commands.templateReady(nullptr, true, &bytes));
    EXPECT_EQ(bytes, QByteArray("{}"));

    loginAs("clerk");
    prompter.clear();
    // As clerk, printing is refused without a prompt.
    EXPECT_FALSE(commands.templateReady(nullptr, true, nullptr));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_TRUE(commands.templateReady(nullptr, false, nullptr)); // designing needs only the template
}

} // namespace

QM_ON_BOTH_ENGINES(SysLogCommandsTest);
