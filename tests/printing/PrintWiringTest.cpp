#include "PrintingFixture.h"

#include "notes/ui/NoteListPanel.h"
#include "notes/ui/TFSaleXSD.h"
#include "report/ReportDataset.h"
#include "report/ui/ReportPreview.h"
#include "security/SysLogView.h"
#include "security/ui/TFrmSysEvent.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

class PrintWiringTest : public PrintingTest {};

TEST_P(PrintWiringTest, NoteWindowKeysPrintAndShowTheMark)
{
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板二"), true);
    storeNote(QStringLiteral("XS-1"), {{"CP1", "螺丝", ""}, {"", "运费", ""}});
    // The list opens on the notes of today.
    const QVariant now = db().dialect().toDb(QDateTime::currentDateTime());
    db().exec(QStringLiteral("UPDATE Xsfh SET orderdate = ?, makedate = ?"), {now, now});
    setSetting(1189, QStringLiteral("Y"));
    QList<report::ReportPreview*> previews;
    printing->setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });

    TFSaleXSD window(*services);
    window.setPrintCommands(printing.get());
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    ASSERT_EQ(window.draft().header().text(QStringLiteral("code")), QStringLiteral("XS-1"));
    for (const char* name : {"act_yl", "act_dy", "Act_xzdy", "Act_xzyl"})
        EXPECT_NE(window.action(QLatin1String(name)), nullptr) << name;

    QTest::keyClick(&window, Qt::Key_F10);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(printed, 0);
    delete previews[0];

    QTest::keyClick(&window, Qt::Key_F11);
    ASSERT_EQ(printed, 1);
    EXPECT_EQ(lastVariables.value(QStringLiteral("件数")).toInt(), 1);
    EXPECT_EQ(logLines(QStringLiteral("[送货开单] 单号：XS-1 打印成功！")), 1);
    // The window shows the mark the print stored.
    EXPECT_NE(window.draft().header().value(QStringLiteral("dy")).toInt(), 0);

    // Without the right nothing is prepared.
    db().exec(QStringLiteral("INSERT INTO Employee (A_ID, A_Code, A_Name, A_XSGL, A_Flag) VALUES (7, 'clerk', '张三', '000000', 0)"));
    loginAs(QStringLiteral("clerk"));
    QTest::keyClick(&window, Qt::Key_F11);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您没有该操作权限！"));
    EXPECT_EQ(printed, 1);
}

TEST_P(PrintWiringTest, SystemLogPrintsThroughItsListTemplate)
{
    const QByteArray listTemplate = R"({"format": "quillmark-report", "version": 1, "pages": [{"name": "Page1",
        "bands": [{"kind": "masterData", "name": "MasterData1", "height": 6, "dataset": "SysLog", "objects": [
          {"kind": "text", "name": "Act", "left": 0, "top": 0, "width": 100, "height": 6,
           "text": "[SysLog.\"A_ActLog\"]"}]}]}]})";
    services->writeLog(QStringLiteral("进入"), QStringLiteral("系统"));
    db().exec(QStringLiteral("INSERT INTO tReportInfo (A_Code, A_Name, A_Report) VALUES ('S001', '系统日志', ?)"),
              {listTemplate});
    QList<report::ReportPreview*> previews;
    printing->setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });
    int rows = 0;
    printing->setPrintTarget([&](QWidget*, report::ReportEngine& engine, const PrinterSetup& setup) {
        EXPECT_EQ(setup.title, QStringLiteral("系统日志"));
        rows = engine.dataset(QStringLiteral("SysLog"))->rowCount();
        return true;
    });

    TFrmSysEvent window(*services, nullptr, printing.get());
    window.setWindowTitle(QStringLiteral("系统日志查询"));
    window.findChild<QAction*>(QStringLiteral("act_Preview"))->trigger();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_GE(previews[0]->pageCount(), 1);
    delete previews[0];
    EXPECT_EQ(logLines(QStringLiteral("[系统日志查询] 打印成功！")), 0);

    window.findChild<QAction*>(QStringLiteral("act_Print"))->trigger();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(logLines(QStringLiteral("[系统日志查询] 打印成功！")), 1);
}

} // namespace

QM_ON_BOTH_ENGINES(PrintWiringTest);

} // namespace qm::test
