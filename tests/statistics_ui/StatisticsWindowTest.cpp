#include "core/DateDisplay.h"
#include "core/NumberFormat.h"
#include "notes/NotePeriod.h"
#include "printing/ui/NotePrinting.h"
#include "report/ReportDataset.h"
#include "report/ReportEngine.h"
#include "security/SysLogView.h"
#include "statistics/StatQueries.h"
#include "statistics/ui/StatChartView.h"
#include "statistics/ui/StatRowsModel.h"
#include "statistics/ui/TFSaleXSD_Report.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/DisplaySettings.h"
#include "store/Settings.h"
#include "support/WindowTest.h"
#include "support/UrlCatcher.h"
#include "support/XlsxDump.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayoutStore.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;

namespace {

// Three customers' notes this year and one of last year; 乙's second note
// is void and signed back, 丙's is printed.
class StatisticsWindowTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const int year = QDate::currentDate().year();
        addNote("N1", "K1", "甲公司", QDate(year, 1, 10), "张三", "粤A1", {{"P1", "螺丝", 10, 2.0, 1.0}});
        addNote("N2", "K1", "甲公司", QDate(year, 2, 11), "张三", "粤A1", {{"P2", "螺母", 5, 4.0, 3.0}});
        addNote("N3", "K2", "乙公司", QDate(year, 2, 11), "李四", "粤B2",
                {{"P1", "螺丝", 3, 2.0, 1.0}, {"P2", "螺母", 1, 4.0, 3.0}});
        addNote("N4", "K2", "乙公司", QDate(year, 3, 5), "李四", "粤B2", {{"P1", "螺丝", 100, 2.0, 1.0}}, "sh zf");
        addNote("N5", "K3", "丙公司", QDate(year, 3, 6), "王五", "粤C3", {{"P3", "垫片", 7, 1.0, 0.5}}, "dy");
        addNote("N6", "K3", "丙公司", QDate(year - 1, 12, 30), "王五", "粤C3", {{"P3", "垫片", 9, 1.0, 0.5}});
    }

    struct Line {
        const char* itemCode;
        const char* itemName;
        double quantity;
        double price;
        double costPrice;
    };

    void addNote(const QString& code, const QString& clientCode, const QString& clientName, const QDate& date,
                 const QString& salesman, const QString& car, const QList<Line>& lines, const QString& marks = {})
    {
        double total = 0, cost = 0;
        for (const Line& l : lines) {
            const double money = l.quantity * l.price, cb = l.quantity * l.costPrice;
            total += money;
            cost += cb;
            store->main().exec("INSERT INTO Xsfh_Content (mainform, itemcode, itemname, countt, price, zk, money, cbj, "
                               "cb, lr) VALUES (?, ?, ?, ?, ?, 100, ?, ?, ?, ?)",
                               {code, l.itemCode, l.itemName, l.quantity, l.price, money, l.costPrice, cb, money - cb});
        }
        const auto flag = [&](const char* m) { return marks.contains(QLatin1String(m)) ? -1 : 0; };
        store->main().exec("INSERT INTO Xsfh (code, clientcode, clientname, orderdate, handman, CarNumber, username, "
                           "Total, cbtotal, lrtotal, dy, sh, sk, zf) VALUES (?, ?, ?, ?, ?, ?, '管理员', ?, ?, ?, ?, ?, 0, ?)",
                           {code, clientCode, clientName, QDateTime(date, QTime(0, 0)), salesman, car, total, cost,
                            total - cost, flag("dy"), flag("sh"), flag("zf")});
    }

    std::unique_ptr<TFSaleXSD_Report> open()
    {
        auto window = std::make_unique<TFSaleXSD_Report>(*services);
        window->show();
        window->waitForSummaries();
        return window;
    }

    static QStringList column(DataGrid* grid, const QString& field)
    {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->rowValue(r, field).toString();
        return values;
    }
};

TEST_P(StatisticsWindowTest, OpensOnTheCustomersOfThisYearWithTheirLinesAndNotes)
{
    auto window = open();
    EXPECT_EQ(window->currentView(), StatView::Customer);
    EXPECT_EQ(window->rangeFrom(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(window->rangeTo(), QDate(QDate::currentDate().year(), 12, 31));
    DataGrid* summary = window->summaryGrid(StatView::Customer);
    // The void note of 乙 and last year's note of 丙 do not count.
    EXPECT_EQ(column(summary, "clientname"), QStringList({"甲公司", "乙公司", "丙公司"}));
    EXPECT_EQ(summary->footerText("clientcode"), QStringLiteral("合计："));

    // The detail and the notes list follow the current customer.
    EXPECT_EQ(column(window->detailGrid(), "mainform"), QStringList({"N1", "N2"}));
    // Its footer sums amounts and quantities in their display format, never prices or discounts.
    DataGrid* detail = window->detailGrid();
    const DisplayFormats formats = DisplayFormats::fromSession(services->settings());
    EXPECT_EQ(detail->footerText("money"), FormatNumber(40, formats.money));
    EXPECT_EQ(detail->footerText("countt"), FormatNumber(15, formats.quantity));
    EXPECT_EQ(detail->footerText("price"), "");
    EXPECT_EQ(detail->footerText("zk"), "");
    EXPECT_EQ(column(window->notesGrid(), "code"), QStringList({"N1", "N2"}));
    summary->setCurrentRow(1);
    EXPECT_EQ(column(window->detailGrid(), "mainform"), QStringList({"N3", "N3"}));
    EXPECT_EQ(column(window->notesGrid(), "code"), QStringList({"N3"}));
    // A note chosen in the notes list shows its own lines.
    summary->setCurrentRow(0);
    window->notesGrid()->setCurrentRow(1);
    EXPECT_EQ(column(window->detailGrid(), "itemname"), QStringList({"螺母"}));

    EXPECT_TRUE(window->notesPane()->isVisible());
    EXPECT_TRUE(window->detailPane()->isVisible());
}

TEST_P(StatisticsWindowTest, EveryViewRunsAndTheChartHasTheGridsRows)
{
    auto window = open();
    for (StatView view : AllStatViews()) {
        SCOPED_TRACE(int(view));
        window->showView(view);
        window->waitForSummaries();
        const StatRowsModel* model = window->summaryModel(view);
        EXPECT_GT(model->rowCount(), 0);
        EXPECT_FALSE(window->isReading(view));
        const bool hasDetail = int(view) < int(StatView::CustomerStatus);
        EXPECT_EQ(window->detailPane()->isVisible(), hasDetail);
        EXPECT_FALSE(window->notesPane()->isVisible() && view != StatView::Customer);
        if (!hasDetail) {
            EXPECT_EQ(window->chart(view), nullptr);
            continue;
        }
        ASSERT_NE(window->chart(view), nullptr);
        EXPECT_EQ(window->chart(view)->categories(),
                  [&] {
                      QStringList labels;
                      for (const StatChartPoint& p : ChartDataOf(view, model->shownRows()).points)
                          labels << p.label;
                      return labels;
                  }());
        EXPECT_FALSE(window->chart(view)->categories().isEmpty());
        // The detail holds the lines behind the current row.
        EXPECT_GT(window->detailGrid()->model()->rowCount(), 0);
    }
    // Customers' bars are the customers of the grid.
    QStringList customers = column(window->summaryGrid(StatView::Customer), "clientname");
    QStringList bars = window->chart(StatView::Customer)->categories();
    customers.sort();
    bars.sort();
    EXPECT_EQ(bars, customers);
    // The status summary has its four rows.
    EXPECT_EQ(window->summaryModel(StatView::NoteStatus)->rowCount(), 4);
}

TEST_P(StatisticsWindowTest, PeriodShortcutSetsTheDatesAndRunsAgain)
{
    auto window = open();
    const QDate today = QDate::currentDate();
    window->choosePeriod(NotePeriod::LastYear, today);
    window->waitForSummaries();
    EXPECT_EQ(window->rangeFrom(), QDate(today.year() - 1, 1, 1));
    EXPECT_EQ(window->rangeTo(), QDate(today.year() - 1, 12, 31));
    EXPECT_EQ(column(window->summaryGrid(StatView::Customer), "clientname"), QStringList({"丙公司"}));
    auto* periods = window->findChild<QActionGroup*>("agPeriod");
    ASSERT_NE(periods, nullptr);
    const QList<QAction*> checked = periods->actions();
    int ticked = 0;
    for (QAction* a : checked)
        if (a->isChecked()) {
            ++ticked;
            EXPECT_EQ(a->text(), NotePeriodCaption(NotePeriod::LastYear));
        }
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(checked.size(), 8);
}

TEST_P(StatisticsWindowTest, StatusBoxesAreExclusiveAndCountVoidNotesOfTheirMark)
{
    auto window = open();
    auto* printed = window->findChild<QCheckBox*>("chkPrinted");
    auto* signedBack = window->findChild<QCheckBox*>("chkSigned");
    auto* paid = window->findChild<QCheckBox*>("chkPaid");
    QTest::mouseClick(printed, Qt::LeftButton);
    window->waitForSummaries();
    EXPECT_EQ(column(window->summaryGrid(StatView::Customer), "clientname"), QStringList({"丙公司"}));
    QTest::mouseClick(signedBack, Qt::LeftButton);
    window->waitForSummaries();
    EXPECT_FALSE(printed->isChecked());
    EXPECT_TRUE(signedBack->isChecked());
    EXPECT_FALSE(paid->isChecked());
    EXPECT_EQ(window->condition().status, ReportStatus::Signed);
    // Signed back and void: counted while its box is ticked.
    EXPECT_EQ(column(window->summaryGrid(StatView::Customer), "clientname"), QStringList({"乙公司"}));
    EXPECT_EQ(column(window->detailGrid(), "mainform"), QStringList({"N4"}));
    QTest::mouseClick(signedBack, Qt::LeftButton);
    window->waitForSummaries();
    EXPECT_EQ(window->condition().status, ReportStatus::Any);
    EXPECT_EQ(window->summaryModel(StatView::Customer)->rowCount(), 3);
}

// An exported summary is read away from the window: it says which notes it counts.
TEST_P(StatisticsWindowTest, ExportedSummaryStatesItsPeriodAndConditions)
{
    auto window = open();
    test::UrlCatcher opened(QStringLiteral("file")); // no spreadsheet program in a test
    QTemporaryDir dir;
    const QString file = dir.filePath("summary.xlsx");
    window->setExportFileChooser([&file](QWidget*, const QString&) { return file; });
    const int year = QDate::currentDate().year();
    window->setRange(QDate(year, 1, 1), QDate(year, 3, 31));
    QTest::mouseClick(window->findChild<QCheckBox*>("chkPrinted"), Qt::LeftButton);
    window->waitForSummaries();
    auto* exportAction = window->findChild<QAction*>("act_ViewExport");
    ASSERT_NE(exportAction, nullptr);
    exportAction->trigger();

    const test::XlsxDump d = test::ReadXlsx(file);
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    EXPECT_EQ(d.text("A2"), QStringLiteral("统计期间：%1 至 %2")
                                .arg(DateDisplay::date(QDate(year, 1, 1)), DateDisplay::date(QDate(year, 3, 31))));
    EXPECT_EQ(d.text("A3"), QStringLiteral("统计条件：已打印的单据（含作废单）"));
    EXPECT_TRUE(d.text("A4").size() > 0) << "the column titles follow";
    EXPECT_EQ(opened.urls.size(), 1);
}

TEST_P(StatisticsWindowTest, CostAndProfitHiddenByTheParameters)
{
    Settings(store->main()).set(1116, "N");
    Settings(store->main()).set(1117, "N");
    auto window = open();
    DataGrid* summary = window->summaryGrid(StatView::Customer);
    EXPECT_TRUE(summary->isColumnHidden(summary->columnOf("zcb")));
    EXPECT_TRUE(summary->isColumnHidden(summary->columnOf("zlr")));
    EXPECT_FALSE(summary->isColumnHidden(summary->columnOf("zje")));
    DataGrid* detail = window->detailGrid();
    // "显示所有字段" brings out the lines' hidden columns, but not those the parameters keep back.
    ShowAllColumns(*detail);
    EXPECT_TRUE(detail->isColumnHidden(detail->columnOf("cb")));
    EXPECT_TRUE(detail->isColumnHidden(detail->columnOf("lr")));
    EXPECT_FALSE(detail->isColumnHidden(detail->columnOf("cbj"))); // 1118 still shows the cost price

    window->showView(StatView::Day);
    window->waitForSummaries();
    DataGrid* days = window->summaryGrid(StatView::Day);
    EXPECT_TRUE(days->isColumnHidden(days->columnOf("成本额")));
    EXPECT_TRUE(days->isColumnHidden(days->columnOf("毛利润")));
    EXPECT_FALSE(window->chart(StatView::Day)->seriesNames().contains("成本额"));
    EXPECT_FALSE(window->chart(StatView::Day)->seriesNames().contains("毛利润"));
}

TEST_P(StatisticsWindowTest, CommandsWithoutRowsOrDetailSaySo)
{
    auto window = open();
    window->showView(StatView::CustomerStatus);
    window->waitForSummaries();
    QTest::keyClick(window.get(), Qt::Key_F9);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("当前没有明细记录可导出！"));

    window->setRange(QDate(2001, 1, 1), QDate(2001, 1, 31));
    window->showView(StatView::Day);
    window->waitForSummaries();
    EXPECT_EQ(window->summaryModel(StatView::Day)->rowCount(), 0);
    EXPECT_EQ(window->detailGrid()->model()->rowCount(), 0);
    window->printView(StatView::Day, "preview");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));

    // Batch statements go to the window the main window lends; never nothing.
    window->findChild<QAction*>("act_BatchStatements")->trigger();
    EXPECT_FALSE(prompter.lastText().isEmpty());
    EXPECT_NE(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));
    int opened = 0;
    window->setBatchStatementsHook([&](QWidget*) { ++opened; });
    window->findChild<QAction*>("act_BatchStatements")->trigger();
    EXPECT_EQ(opened, 1);
}

TEST_P(StatisticsWindowTest, EscClosesLogsAndKeepsTheLayouts)
{
    {
        auto window = open();
        window->setWindowTitle(QStringLiteral("送货报表"));
        window->summaryGrid(StatView::Product)->setColumnWidth("itemname", 222);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_EQ(store->main().scalar("SELECT A_ActLog FROM SysLog WHERE A_Act = '退出'").toString(),
              QStringLiteral("送货报表"));
    EXPECT_TRUE(QFile::exists(store->folder().configIni()));
    TFSaleXSD_Report again(*services);
    DataGrid* products = again.summaryGrid(StatView::Product);
    EXPECT_EQ(products->columnWidth(products->columnOf("itemname")), 222);
}

// Records the list jobs instead of showing them.
struct RecordedLists : ListPrintCommands {
    QStringList calls; // "preview R001", "design T001", …
    QList<ListPrintJob> jobs;
    void printList(QWidget*, const ListPrintJob& job, bool preview) override
    {
        calls << (preview ? QStringLiteral("preview ") : QStringLiteral("print ")) + job.code;
        jobs << job;
    }
    void designList(QWidget*, const ListPrintJob& job) override
    {
        calls << QStringLiteral("design ") + job.code;
        jobs << job;
    }
};

TEST_P(StatisticsWindowTest, DesignTakesTheTemplateShownLastUntilTheViewChanges)
{
    auto window = open();
    RecordedLists lists;
    window->setListPrintCommands(&lists);
    window->printView(StatView::Customer, "chart");
    window->printView(StatView::Customer, "design");
    ASSERT_EQ(lists.calls, QStringList({"preview T001", "design T001"}));
    const ListPrintJob& chart = lists.jobs.first();
    EXPECT_EQ(chart.logSubject, "[" + window->viewCaption(StatView::Customer) + "(图形)]");
    EXPECT_EQ(chart.datasetName, QStringLiteral("fhrbb_kh"));
    EXPECT_TRUE(chart.variables.contains(qMakePair(QStringLiteral("制单人"), services->operatorSession().name)));
    EXPECT_EQ(store->main().query(chart.sql, chart.params).next(), true);

    window->showView(StatView::Product);
    window->waitForSummaries();
    window->showView(StatView::Customer);
    window->waitForSummaries();
    window->printView(StatView::Customer, "design");
    EXPECT_EQ(lists.calls.last(), QStringLiteral("design R001"));
    // The per-year views always design their table.
    window->showView(StatView::CustomerMonths);
    window->waitForSummaries();
    window->printView(StatView::CustomerMonths, "print");
    window->printView(StatView::CustomerMonths, "design");
    EXPECT_EQ(lists.calls.mid(3), QStringList({"print R006", "design R006"}));
}

TEST_P(StatisticsWindowTest, StatementOfTheCurrentCustomerPrintsItsLines)
{
    DataStore::openTemplateDatabase(store->templateDatabasePath());
    NotePrinting printing(*services);
    QStringList printedNotes;
    int rows = -1;
    printing.setPrintTarget([&](QWidget*, report::ReportEngine& engine, const PrinterSetup&) {
        report::ReportDataset* lines = engine.dataset(QStringLiteral("DZReport"));
        rows = lines ? lines->rowCount() : -1;
        for (bool more = lines && lines->first(); more; more = lines->next())
            printedNotes << lines->value(QStringLiteral("mainform")).toString();
        return true;
    });
    TFSaleXSD_Report window(*services, nullptr, &printing);
    window.show();
    window.waitForSummaries();
    window.showView(StatView::Product);
    window.waitForSummaries();
    window.summaryGrid(StatView::Customer)->setCurrentRow(1); // 乙公司 on the first view
    window.printStatement(false, false);
    EXPECT_EQ(window.currentView(), StatView::Customer);
    EXPECT_EQ(rows, printedNotes.size());
    printedNotes.removeDuplicates();
    EXPECT_EQ(printedNotes, QStringList({"N3"})); // the void N4 is left out with no box ticked
    EXPECT_EQ(printing.variables().value(QStringLiteral("开始时间")).toString(),
              DateDisplay::date(window.rangeFrom()));
    EXPECT_EQ(store->main().scalar("SELECT A_ActLog FROM SysLog WHERE A_Act = '打印'").toString(),
              QStringLiteral("[对账单] 打印成功！"));
}

QM_ON_BOTH_ENGINES(StatisticsWindowTest);

} // namespace
