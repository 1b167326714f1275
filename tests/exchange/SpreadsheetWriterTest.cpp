#include "exchange/SpreadsheetWriter.h"

#include "core/DateDisplay.h"
#include "store/DbError.h"
#include "support/XlsxDump.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;
using test::ReadXlsx;
using test::XlsxDump;

namespace {

class SpreadsheetWriterTest : public ::testing::Test {
protected:
    XlsxDump writeAndRead(const SheetTable& table, QList<QVariantList> rows)
    {
        ListRowSource source(std::move(rows));
        QString error;
        EXPECT_TRUE(SpreadsheetWriter::write(path(), table, source, &error)) << error.toStdString();
        XlsxDump dump = ReadXlsx(path());
        EXPECT_TRUE(dump.error.isEmpty()) << dump.error.toStdString();
        return dump;
    }
    QString path() const { return dir.filePath(QStringLiteral("out.xlsx")); }

    QTemporaryDir dir;
};

// The note list's layout: a group of four status columns under one title,
// every other title over both title rows, data from row 4, typed by field.
TEST_F(SpreadsheetWriterTest, TwoLevelTitlesMergeEqualUpperPartsAndSpanOneLevelTitles)
{
    using K = ColumnKind;
    SheetTable table;
    table.title = QStringLiteral("送货单管理");
    table.columns = {{QStringLiteral("客户名称"), K::Text},      {QStringLiteral("送货单号"), K::Text},
                     {QStringLiteral("状态|打印"), K::YesNo},    {QStringLiteral("状态|签回"), K::YesNo},
                     {QStringLiteral("状态|收款"), K::YesNo},    {QStringLiteral("状态|作废"), K::YesNo},
                     {QStringLiteral("单据金额"), K::Number},    {QStringLiteral("件数"), K::Integer},
                     {QStringLiteral("送货日期"), K::Date},      {QStringLiteral("其他|状态"), K::Text}};
    table.footers = {{QStringLiteral("合计："), QStringLiteral("2"), {}, {}, {}, {}, QStringLiteral("1,012.50")},
                     {QStringLiteral("第二行")}};
    const XlsxDump d = writeAndRead(table, {
        {QStringLiteral("甲公司"), QStringLiteral("0012"), -1, 0, 0, 0, 12.5, 3, QStringLiteral("2024-03-05 00:00:00"),
         QStringLiteral("x")},
        {QStringLiteral("乙公司"), QStringLiteral("0013"), 0, -1, 0, 0, QStringLiteral("1000"), QVariant(), QVariant(),
         QVariant()},
    });

    EXPECT_EQ(d.sheets, QStringList{QStringLiteral("送货单管理")});
    EXPECT_EQ(d.text(QStringLiteral("A1")), QStringLiteral("送货单管理"));
    EXPECT_EQ(d.cell(QStringLiteral("A1")).align, QStringLiteral("center"));
    QStringList merges = d.merges;
    merges.sort();
    QStringList expected = {QStringLiteral("A1:J1"), QStringLiteral("A2:A3"), QStringLiteral("B2:B3"),
                            QStringLiteral("C2:F2"), QStringLiteral("G2:G3"), QStringLiteral("H2:H3"),
                            QStringLiteral("I2:I3")};
    expected.sort();
    EXPECT_EQ(merges, expected);
    // Titles: one centred "状态" over the group, lower titles centred; a
    // group of one column ("其他") is neither merged nor centred.
    EXPECT_EQ(d.text(QStringLiteral("C2")), QStringLiteral("状态"));
    EXPECT_EQ(d.cell(QStringLiteral("C2")).align, QStringLiteral("center"));
    EXPECT_FALSE(d.cells.contains(QStringLiteral("D2")));
    EXPECT_EQ(d.text(QStringLiteral("A2")), QStringLiteral("客户名称"));
    EXPECT_EQ(d.cell(QStringLiteral("A2")).align, QStringLiteral("center"));
    const std::pair<const char*, const char*> lowers[] = {
        {"C3", "打印"}, {"D3", "签回"}, {"E3", "收款"}, {"F3", "作废"}, {"J3", "状态"}};
    for (const auto& [ref, text] : lowers) {
        EXPECT_EQ(d.text(QString::fromLatin1(ref)), QString::fromUtf8(text)) << ref;
        EXPECT_EQ(d.cell(QString::fromLatin1(ref)).align, QStringLiteral("center")) << ref;
    }
    EXPECT_EQ(d.text(QStringLiteral("J2")), QStringLiteral("其他"));
    EXPECT_EQ(d.cell(QStringLiteral("J2")).align, QString());

    // Data from row 4: codes stay text, amounts and counts are numbers,
    // dates are dates in the seat's format, yes is the grid's mark.
    EXPECT_EQ(d.cell(QStringLiteral("B4")).type, QStringLiteral("s"));
    EXPECT_EQ(d.text(QStringLiteral("B4")), QStringLiteral("0012"));
    EXPECT_EQ(d.cell(QStringLiteral("G4")).type, QStringLiteral("n"));
    EXPECT_EQ(d.text(QStringLiteral("G4")), QStringLiteral("12.5"));
    EXPECT_EQ(d.cell(QStringLiteral("H4")).type, QStringLiteral("n"));
    EXPECT_EQ(d.text(QStringLiteral("H4")), QStringLiteral("3"));
    EXPECT_EQ(d.cell(QStringLiteral("I4")).type, QStringLiteral("n"));
    EXPECT_EQ(d.text(QStringLiteral("I4")), QStringLiteral("45356")); // 2024-03-05
    EXPECT_EQ(d.cell(QStringLiteral("I4")).format, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(d.text(QStringLiteral("C4")), QStringLiteral("√"));
    EXPECT_FALSE(d.cells.contains(QStringLiteral("D4"))) << "no is an empty cell";
    // A number stored as text in a number column is a number; a null is no cell.
    EXPECT_EQ(d.cell(QStringLiteral("G5")).type, QStringLiteral("n"));
    EXPECT_EQ(d.text(QStringLiteral("G5")), QStringLiteral("1000"));
    EXPECT_FALSE(d.cells.contains(QStringLiteral("H5")));

    // Two footer rows, as displayed: the totals numbers shown as the grid does.
    EXPECT_EQ(d.text(QStringLiteral("A6")), QStringLiteral("合计："));
    EXPECT_EQ(d.cell(QStringLiteral("B6")).type, QStringLiteral("n"));
    EXPECT_EQ(d.text(QStringLiteral("B6")), QStringLiteral("2"));
    EXPECT_EQ(d.cell(QStringLiteral("G6")).type, QStringLiteral("n"));
    EXPECT_EQ(d.text(QStringLiteral("G6")), QStringLiteral("1012.5"));
    EXPECT_EQ(d.cell(QStringLiteral("G6")).format, QStringLiteral("#,##0.00"));
    EXPECT_EQ(d.text(QStringLiteral("A7")), QStringLiteral("第二行"));
    EXPECT_EQ(d.lastRow(), 7);

    // Widths follow the contents: the Chinese name is wider than the flag.
    EXPECT_GT(d.widths.value(1), d.widths.value(3));
}

TEST_F(SpreadsheetWriterTest, OneLevelTitlesStayInRowTwoUncentredAndAnEmptyListKeepsTitlesAndFooters)
{
    SheetTable table;
    table.title = QStringLiteral("系统日志记录");
    table.columns = {{QStringLiteral("操作员名称")}, {QStringLiteral("日志ID"), ColumnKind::Integer}};
    table.footers = {{QStringLiteral("共 0 条")}};
    const XlsxDump d = writeAndRead(table, {});

    EXPECT_EQ(d.merges, QStringList{QStringLiteral("A1:B1")});
    EXPECT_EQ(d.text(QStringLiteral("A2")), QStringLiteral("操作员名称"));
    EXPECT_EQ(d.cell(QStringLiteral("A2")).align, QString());
    EXPECT_EQ(d.text(QStringLiteral("B2")), QStringLiteral("日志ID"));
    EXPECT_EQ(d.text(QStringLiteral("A3")), QStringLiteral("共 0 条"));
    EXPECT_EQ(d.lastRow(), 3);
}

TEST_F(SpreadsheetWriterTest, OneLevelListHasDataFromRowThreeAndAutoColumnsGoByTheValue)
{
    SheetTable table;
    table.title = QStringLiteral("列表");
    table.columns = {{QStringLiteral("值"), ColumnKind::Auto}};
    const XlsxDump d = writeAndRead(table, {{7}, {QStringLiteral("007")}, {2.25}});
    EXPECT_TRUE(d.merges.isEmpty()) << "a single column has nothing to merge";
    EXPECT_EQ(d.cell(QStringLiteral("A3")).type, QStringLiteral("n"));
    EXPECT_EQ(d.cell(QStringLiteral("A4")).type, QStringLiteral("s"));
    EXPECT_EQ(d.text(QStringLiteral("A4")), QStringLiteral("007"));
    EXPECT_EQ(d.text(QStringLiteral("A5")), QStringLiteral("2.25"));
}

TEST_F(SpreadsheetWriterTest, ATitleASheetCannotBeNamedAfterStillNamesTheSheet)
{
    SheetTable table;
    table.title = QStringLiteral("2024/03 统计:销售[明细]*?一个超过三十一个字符的很长很长很长很长的标题");
    table.columns = {{QStringLiteral("甲")}};
    const XlsxDump d = writeAndRead(table, {});
    ASSERT_EQ(d.sheets.size(), 1);
    EXPECT_EQ(d.sheets.first(), QStringLiteral("2024_03 统计_销售_明细___一个超过三十一个字符的很"));
    EXPECT_EQ(d.text(QStringLiteral("A1")), table.title);
}

// Text cells as the seat shows them: stored stamps in either engine's form
// in the seat's date format, yes as the grid's mark.
TEST(SpreadsheetCellTextTest, DatesInTheSeatsFormatAndYesAsTheMark)
{
    using K = ColumnKind;
    struct Case {
        QVariant value;
        ColumnKind kind;
        const char* expected;
    };
    const Case cases[] = {
        {QStringLiteral("2024-03-05 00:00:00"), K::Date, "05/03/2024"},
        {QStringLiteral("2024-03-05 09:30:07"), K::DateTime, "05/03/2024 09:30:07"},
        {QStringLiteral("2024-03-05"), K::DateTime, "05/03/2024 00:00:00"},
        {QDateTime(QDate(2024, 3, 5), QTime(9, 30)), K::DateTime, "05/03/2024 09:30:00"},
        {QDate(2024, 3, 5), K::Date, "05/03/2024"},
        {QStringLiteral("2024-03-05T09:30:00"), K::DateTime, "05/03/2024 09:30:00"},
        {QStringLiteral("2024-13-45 00:00:00"), K::Date, "2024-13-45 00:00:00"},
        {QStringLiteral("下周一"), K::Date, "下周一"},
        {-1, K::YesNo, "√"},
        {0, K::YesNo, ""},
        {QVariant(), K::Text, ""},
    };
    DateDisplay::setShortFormat(QStringLiteral("dd/MM/yyyy"));
    for (const Case& c : cases)
        EXPECT_EQ(SpreadsheetWriter::cellText(c.value, c.kind), QString::fromUtf8(c.expected)) << c.value.toString().toStdString();
    DateDisplay::setShortFormat(QStringLiteral("yyyy-MM-dd"));
}

// A statistic: its period and conditions under the title, amounts in the
// grid's format without binary noise, dates in the column's own pattern.
TEST_F(SpreadsheetWriterTest, NotesLinesMasksAndCleanFigures)
{
    using K = ColumnKind;
    SheetTable table;
    table.title = QStringLiteral("客户销售汇总表");
    table.notes = {QStringLiteral("统计期间：2026-08-01 至 2026-08-31"), QStringLiteral("统计条件：全部单据（不含作废单）")};
    table.columns = {{QStringLiteral("客户名称"), K::Text},
                     {QStringLiteral("销售额"), K::Number, QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00")},
                     {QStringLiteral("首次送货"), K::Date, QStringLiteral("yyyy年M月d日")},
                     {QStringLiteral("占比"), K::Number, QStringLiteral("0%")}};
    table.footers = {{QStringLiteral("共2条"), QStringLiteral("92,722.40")}};
    const XlsxDump d = writeAndRead(table, {{QStringLiteral("甲公司"), 92722.40000000001, QDate(2026, 8, 17), 0.25},
                                            {QStringLiteral("乙公司"), 0.1 + 0.2, QVariant(), 0.75}});

    EXPECT_EQ(d.text(QStringLiteral("A2")), table.notes.at(0));
    EXPECT_EQ(d.text(QStringLiteral("A3")), table.notes.at(1));
    EXPECT_TRUE(d.merges.contains(QStringLiteral("A2:D2")));
    EXPECT_TRUE(d.merges.contains(QStringLiteral("A3:D3")));
    EXPECT_EQ(d.text(QStringLiteral("A4")), QStringLiteral("客户名称"));

    const struct {
        const char* ref;
        const char* type;
        const char* value;
        const char* format;
    } cells[] = {
        {"B5", "n", "92722.4", "#,##0.00"},
        {"C5", "n", "46251", "yyyy\\年m\\月d\\日"}, // 2026-08-17
        {"D5", "n", "0.25", "0%"},
        {"B6", "n", "0.3", "#,##0.00"},
        {"A7", "s", "共2条", ""},
        {"B7", "n", "92722.4", "#,##0.00"},
    };
    for (const auto& c : cells) {
        const XlsxDump::Cell cell = d.cell(QString::fromLatin1(c.ref));
        EXPECT_EQ(cell.type, QString::fromLatin1(c.type)) << c.ref;
        if (cell.type == u"n") // the figure itself, however many digits the file spells it with
            EXPECT_EQ(cell.value.toDouble(), QString::fromUtf8(c.value).toDouble()) << c.ref;
        else
            EXPECT_EQ(cell.value, QString::fromUtf8(c.value)) << c.ref;
        EXPECT_EQ(cell.format, QString::fromUtf8(c.format)) << c.ref;
    }
    EXPECT_FALSE(d.cells.contains(QStringLiteral("C6")));
}

TEST(SpreadsheetNumberFormatTest, MasksAndDatePatternsBecomeSpreadsheetFormats)
{
    using K = ColumnKind;
    DateDisplay::setShortFormat(QStringLiteral("dd/MM/yyyy"));
    const struct {
        const char* mask;
        ColumnKind kind;
        const char* format;
    } cases[] = {
        {"###0.00", K::Number, "###0.00"},
        {"'￥'#,##0.00", K::Number, "\"￥\"#,##0.00"},
        {"", K::Number, ""},
        {"", K::Date, "dd/mm/yyyy"},
        {"", K::DateTime, "dd/mm/yyyy hh:mm:ss"},
        {"yyyy年M月", K::Date, "yyyy\\年m\\月"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpreadsheetWriter::numberFormat(QString::fromUtf8(c.mask), c.kind), QString::fromUtf8(c.format)) << c.mask;
    DateDisplay::setShortFormat(QStringLiteral("yyyy-MM-dd"));
}

TEST_F(SpreadsheetWriterTest, FailuresLeaveNoFile)
{
    SheetTable table;
    table.title = QStringLiteral("列表");
    table.columns = {{QStringLiteral("值")}};

    // A folder that does not exist: the operator reads why.
    ListRowSource rows(QList<QVariantList>{{1}});
    QString error;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.xlsx"));
    EXPECT_FALSE(SpreadsheetWriter::write(missing, table, rows, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法写入文件："))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    // The rows fail half-way (the database went away): nothing is written.
    struct FailingRows : SheetRowSource {
        int n = 0;
        bool next(QVariantList& values) override
        {
            if (++n > 2)
                throw DbError(QStringLiteral("连接已断开"));
            values = {n};
            return true;
        }
    } failing;
    EXPECT_THROW(SpreadsheetWriter::write(path(), table, failing, &error), DbError);
    EXPECT_FALSE(QFile::exists(path()));
}

} // namespace
