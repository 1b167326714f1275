#include "exchange/ui/TDBGridEhToExcel.h"

#include "support/WindowTest.h"
#include "support/XlsxDump.h"
#include "widgets/DataGrid.h"
#include "widgets/LazySqlModel.h"

#include <QDesktopServices>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace qm;

namespace {

class GridExportTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Database& main = store->main();
        main.exec(QStringLiteral("CREATE TABLE export_rows (sid INTEGER PRIMARY KEY, code VARCHAR(20), "
                                 "amount DOUBLE PRECISION, printed INTEGER, note VARCHAR(40))"));
        for (int i = 1; i <= 7; ++i)
            main.exec(QStringLiteral("INSERT INTO export_rows VALUES (?, ?, ?, ?, ?)"),
                      {i, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), i * 1.5, i % 2 ? -1 : 0,
                       QStringLiteral("备注%1").arg(i)});
        model = std::make_unique<LazySqlModel>(main);
        model->setChunkSize(2); // the grid has read only a part of the list
        model->setColumns({{QStringLiteral("code"), QStringLiteral("编号")},
                           {QStringLiteral("printed"), QStringLiteral("状态|打印"), ColumnKind::YesNo},
                           {QStringLiteral("amount"), QStringLiteral("金额"), ColumnKind::Number},
                           {QStringLiteral("note"), QStringLiteral("备注"), ColumnKind::Text, {}, {}, {}, 0, false}});
        grid = std::make_unique<DataGrid>();
        grid->setModel(model.get());
        grid->setWindowTitle(QStringLiteral("列表"));
        model->setQuery(QStringLiteral("SELECT * FROM export_rows WHERE sid > ?"), {1}, QStringLiteral("sid"));
        grid->setFooterText(QStringLiteral("code"), QStringLiteral("6"));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        grid.reset();
        model.reset();
        WindowTest::TearDown();
    }

    // Runs the export, answering the save dialog with `file`.
    bool exportTo(const QString& file)
    {
        return ExportGridToSpreadsheet(*services, *grid, QStringLiteral("送货单"), QStringLiteral("送货单管理"), true, true,
                                       [this, file](QWidget*, const QString& proposed) {
                                           proposedPaths << proposed;
                                           return file;
                                       });
    }
    QStringList logLines()
    {
        QStringList lines;
        QSqlQuery q = store->main().query(QStringLiteral("SELECT A_Act, A_ActLog FROM SysLog ORDER BY A_ID"));
        while (q.next())
            lines << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        return lines;
    }

    std::unique_ptr<LazySqlModel> model;
    std::unique_ptr<DataGrid> grid;
    QTextBrowser opened;
    QStringList proposedPaths;
    QTemporaryDir dir;
};

TEST_P(GridExportTest, ExportsEveryRowOfTheListWithHiddenColumnsLogsAndOpensTheFile)
{
    const QString file = dir.filePath(QStringLiteral("notes")); // the extension is added
    ASSERT_TRUE(exportTo(file));
    const QString saved = file + QStringLiteral(".xlsx");

    ASSERT_EQ(proposedPaths.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/送货单_\\d{12}\\.xlsx$")).match(proposedPaths.first()).hasMatch())
        << proposedPaths.first().toStdString();
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_TRUE(logLines().contains(QStringLiteral("导出 [送货单管理]导出成功！")));
    EXPECT_EQ(opened.source(), QUrl::fromLocalFile(saved));

    const test::XlsxDump d = test::ReadXlsx(saved);
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    EXPECT_EQ(d.text(QStringLiteral("A1")), QStringLiteral("送货单"));
    EXPECT_EQ(d.text(QStringLiteral("B2")), QStringLiteral("状态"));
    EXPECT_EQ(d.text(QStringLiteral("B3")), QStringLiteral("打印"));
    EXPECT_EQ(d.text(QStringLiteral("D2")), QStringLiteral("备注")) << "hidden columns are exported";
    // Rows 2 to 7 of the table, in the list's order, from the stored values.
    EXPECT_EQ(d.text(QStringLiteral("A4")), QStringLiteral("0002"));
    EXPECT_EQ(d.cell(QStringLiteral("A4")).type, QStringLiteral("s"));
    EXPECT_EQ(d.text(QStringLiteral("A9")), QStringLiteral("0007"));
    EXPECT_EQ(d.cell(QStringLiteral("C9")).type, QStringLiteral("n"));
    EXPECT_EQ(d.text(QStringLiteral("C9")), QStringLiteral("10.5"));
    EXPECT_EQ(d.text(QStringLiteral("D9")), QStringLiteral("备注7"));
    EXPECT_EQ(d.text(QStringLiteral("A10")), QStringLiteral("6")) << "the footer follows the rows";
    EXPECT_EQ(d.lastRow(), 10);
    EXPECT_EQ(model->rowCount(), 2) << "the grid itself reads no more rows";
}

TEST_P(GridExportTest, ColumnsWithheldFromTheOperatorAreNotExported)
{
    grid->setColumnWithheld(QStringLiteral("amount"));
    const QString file = dir.filePath(QStringLiteral("withheld.xlsx"));
    ASSERT_TRUE(exportTo(file));
    const test::XlsxDump d = test::ReadXlsx(file);
    EXPECT_EQ(d.text(QStringLiteral("C2")), QStringLiteral("备注"));
    EXPECT_EQ(d.text(QStringLiteral("C9")), QStringLiteral("备注7"));
    EXPECT_FALSE(d.cells.contains(QStringLiteral("D2")));
}

TEST_P(GridExportTest, CancelOrRefusingToOverwriteWritesNothing)
{
    EXPECT_FALSE(exportTo(QString()));
    EXPECT_TRUE(prompter.shown.isEmpty());

    const QString file = dir.filePath(QStringLiteral("old.xlsx"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    prompter.answers = {Prompter::Answer::No};
    EXPECT_FALSE(exportTo(file));
    ASSERT_EQ(prompter.shown.size(), 1);
    const Prompter::Message& asked = prompter.shown.first().message;
    EXPECT_EQ(asked.text, QStringLiteral("已存在文件（%1），是否覆盖？").arg(file));
    EXPECT_EQ(asked.caption, QStringLiteral("提示"));
    EXPECT_EQ(asked.defaultAnswer, Prompter::Answer::No);
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    old.close();
    EXPECT_FALSE(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("导出成功")));

    prompter.answers = {Prompter::Answer::Yes};
    EXPECT_TRUE(exportTo(file));
    EXPECT_EQ(test::ReadXlsx(file).text(QStringLiteral("A1")), QStringLiteral("送货单"));
}

TEST_P(GridExportTest, AFileAnotherProgramHoldsOpenIsAskedAboutUntilCancelled)
{
    const QString file = dir.filePath(QStringLiteral("busy.xlsx"));
    QFile(file).open(QIODevice::WriteOnly);
    QFile lock(dir.filePath(QStringLiteral(".~lock.busy.xlsx#")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();

    prompter.answers = {Prompter::Answer::Ok, Prompter::Answer::Cancel};
    EXPECT_FALSE(exportTo(file));
    ASSERT_EQ(prompter.shown.size(), 2);
    for (const auto& shown : prompter.shown) {
        EXPECT_EQ(shown.message.text, QStringLiteral("目标文件使用中，请退出目标文件后点击确定继续！"));
        EXPECT_EQ(shown.message.caption, QStringLiteral("注意"));
        EXPECT_EQ(shown.message.buttons, Prompter::Buttons::OkCancel);
    }
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_P(GridExportTest, AGridWithoutAListExportsNothing)
{
    model->clear();
    EXPECT_FALSE(exportTo(dir.filePath(QStringLiteral("x.xlsx"))));
    EXPECT_TRUE(proposedPaths.isEmpty());
    EXPECT_TRUE(prompter.shown.isEmpty());
}

QM_ON_BOTH_ENGINES(GridExportTest);

// A grid over rows a window holds itself (no statement behind it).
class MemoryRows : public GridTableModel {
public:
    MemoryRows()
    {
        setColumns({{QStringLiteral("code"), QStringLiteral("编号"), ColumnKind::Text},
                    {QStringLiteral("price"), QStringLiteral("单价"), ColumnKind::Number}});
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant rawValue(int row, int column) const override
    {
        const QVariantList rows[] = {{QStringLiteral("0012"), 2.5}, {QStringLiteral("0013"), 3}};
        return rows[row].value(column);
    }
};

TEST(GridExportMemoryTest, AGridOverRowsInMemoryExportsThemUnderTheProposedName)
{
    EXPECT_EQ(TDBGridEhToExcel::proposedFileName(QStringLiteral("价格历史"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
              QStringLiteral("价格历史_240305140709.xlsx"));

    MemoryRows model;
    DataGrid grid;
    grid.setModel(&model);
    test::FakePrompter prompter;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prices.xlsx"));
    TDBGridEhToExcel exporter(prompter);
    exporter.DBGridEh = &grid;
    exporter.TitleName = QStringLiteral("价格历史");
    exporter.ShowOpenExcel = false;
    exporter.chooseFile = [&](QWidget*, const QString&) { return file; };
    ASSERT_TRUE(exporter.Export());
    EXPECT_EQ(exporter.savedFile(), file);

    const test::XlsxDump d = test::ReadXlsx(file);
    EXPECT_EQ(d.cell(QStringLiteral("A3")).type, QStringLiteral("s"));
    EXPECT_EQ(d.text(QStringLiteral("A3")), QStringLiteral("0012"));
    EXPECT_EQ(d.cell(QStringLiteral("B4")).type, QStringLiteral("n"));
    EXPECT_EQ(d.text(QStringLiteral("B4")), QStringLiteral("3"));
    EXPECT_EQ(d.lastRow(), 4);
}

} // namespace
