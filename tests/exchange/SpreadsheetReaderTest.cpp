#include "exchange/SpreadsheetReader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace qm;

namespace {

// Workbooks made by hand, part by part, as other programs write them.
class SpreadsheetReaderTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    QString workbook(const QString& name, const QList<std::pair<const char*, QByteArray>>& parts)
    {
        const QString path = dir.filePath(name);
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_TRUE(zip);
        for (const auto& [part, text] : parts) {
            auto* copy = new QByteArray(text);
            zip_source_t* source = zip_source_buffer(zip, copy->constData(), zip_uint64_t(copy->size()), 0);
            zip_file_add(zip, part, source, ZIP_FL_OVERWRITE);
            kept.emplace_back(copy);
        }
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }

    // One or two sheets with the usual parts around them.
    QString xlsx(const QString& name, const QByteArray& sheet1, const QByteArray& sharedStrings = {},
                 const QByteArray& sheet2 = {})
    {
        QByteArray book = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets><sheet name=\"产品\" sheetId=\"1\" r:id=\"rId1\"/>";
        QByteArray rels = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>";
        if (!sheet2.isEmpty()) {
            book += "<sheet name=\"空表\" sheetId=\"2\" r:id=\"rId2\"/>";
            rels += "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\"/>";
        }
        book += "</sheets></workbook>";
        rels += "</Relationships>";
        const QByteArray styles = "<styleSheet><numFmts count=\"2\">"
                                  "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                                  "<numFmt numFmtId=\"165\" formatCode=\"[Red]#,##0.00\"/></numFmts>"
                                  "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                                  "<xf numFmtId=\"165\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>";
        QList<std::pair<const char*, QByteArray>> parts = {{"xl/workbook.xml", book},
                                                           {"xl/_rels/workbook.xml.rels", rels},
                                                           {"xl/styles.xml", styles},
                                                           {"xl/worksheets/sheet1.xml", sheet1}};
        if (!sharedStrings.isEmpty())
            parts.append({"xl/sharedStrings.xml", sharedStrings});
        if (!sheet2.isEmpty())
            parts.append({"xl/worksheets/sheet2.xml", sheet2});
        return workbook(name, parts);
    }

    static QList<QStringList> readAll(const QString& path, int sheet = 0)
    {
        QString error;
        auto reader = SpreadsheetReader::open(path, &error);
        EXPECT_TRUE(reader) << error.toStdString();
        if (!reader)
            return {};
        auto rows = reader->rows(sheet, &error);
        EXPECT_TRUE(rows) << error.toStdString();
        return rows.value_or(QList<QStringList>());
    }

    static QString refusal(const QString& path)
    {
        QString error;
        auto reader = SpreadsheetReader::open(path, &error);
        if (reader && !reader->rows(0, &error))
            return error;
        return reader ? QString() : error;
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<QByteArray>> kept;
};

TEST_F(SpreadsheetReaderTest, XlsxCellsReadAsAClerkSeesThem)
{
    const QByteArray strings = "<sst><si><t>产品编号</t></si><si><t>名称</t></si><si><t>0012</t></si>"
                               "<si><r><t>螺</t></r><r><t>丝</t></r><rPh><t>ルビ</t></rPh></si><si><t>单价</t></si></sst>";
    const QByteArray sheet =
        "<worksheet><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>4</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>日期</t></is></c><c r=\"E1\" t=\"inlineStr\"><is><t>在售</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"s\"><v>3</v></c><c r=\"C2\" s=\"2\"><v>12.5</v></c>"
        "<c r=\"D2\" s=\"1\"><v>46000</v></c><c r=\"E2\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"4\"><c r=\"A4\"><v>0.10000000000000001</v></c><c r=\"C4\"><v>1234567</v></c>"
        "<c r=\"D4\" s=\"3\"><v>46000.5</v></c><c r=\"E4\" t=\"str\"><f>A1</f><v>公式</v></c><c r=\"F4\"/></row>"
        "</sheetData></worksheet>";
    const QList<QStringList> rows = readAll(xlsx("plain.xlsx", sheet, strings));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"产品编号", "名称", "单价", "日期", "在售"}));
    EXPECT_EQ(rows[1], (QStringList{"0012", "螺丝", "12.5", "2025-12-09", "TRUE"}));
    EXPECT_EQ(rows[2], QStringList{}); // the row the sheet skips
    EXPECT_EQ(rows[3], (QStringList{"0.1", "", "1234567", "2025-12-09 12:00:00", "公式"}));
}

TEST_F(SpreadsheetReaderTest, MergedCellsReadAsTheirTopLeftValueAndSheetsAreListed)
{
    const QByteArray sheet =
        "<worksheet><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>类别</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>名称</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>五金</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>螺丝</t></is></c></row>"
        "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>螺母</t></is></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>横跨</t></is></c></row>"
        "</sheetData><mergeCells count=\"2\"><mergeCell ref=\"A2:A3\"/><mergeCell ref=\"A4:C4\"/></mergeCells></worksheet>";
    const QString path = xlsx("merged.xlsx", sheet, {}, "<worksheet><sheetData/></worksheet>");
    QString error;
    auto reader = SpreadsheetReader::open(path, &error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->sheetNames(), (QStringList{"产品", "空表"}));
    const QList<QStringList> rows = readAll(path);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2], (QStringList{"五金", "螺母"}));
    EXPECT_EQ(rows[3], (QStringList{"横跨", "横跨", "横跨"}));
    EXPECT_TRUE(readAll(path, 1).isEmpty());

    // A handler that has seen enough stops the reading.
    int seen = 0;
    EXPECT_TRUE(reader->readRows(0, [&seen](int, const QStringList&) { return ++seen < 2; }, &error));
    EXPECT_EQ(seen, 2);
}

// An .xls as the older spreadsheet programs write it (made by xlwt, Debian's
// python3-xlwt): texts, numbers, a date, a second sheet.
TEST_F(SpreadsheetReaderTest, XlsSheetsWrittenByXlwt)
{
    const QString path = dir.filePath("old.xls");
    const char* script = R"(
import sys, datetime, xlwt
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("产品")
for c, t in enumerate(["产品编号", "产品名称", "预售价", "日期"]):
    sheet.write(0, c, t)
sheet.write(1, 0, "0012")
sheet.write(1, 1, "螺丝")
sheet.write(1, 2, 12.5)
sheet.write(1, 3, datetime.date(2026, 3, 5), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
sheet.write(2, 1, "螺母")
sheet.write(2, 2, 3)
book.add_sheet("空表")
book.save(sys.argv[1])
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    QString error;
    auto reader = SpreadsheetReader::open(path, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    EXPECT_EQ(reader->sheetNames(), (QStringList{"产品", "空表"}));
    const QList<QStringList> rows = readAll(path);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"产品编号", "产品名称", "预售价", "日期"}));
    EXPECT_EQ(rows[1], (QStringList{"0012", "螺丝", "12.5", "2026-03-05"}));
    EXPECT_EQ(rows[2], (QStringList{"", "螺母", "3"}));
    EXPECT_TRUE(readAll(path, 1).isEmpty());
}

// Workbooks LibreOffice saved as .xls and .xlsx (tests/exchange/fixtures,
// made from the .fods beside them): empty text cells, a skipped row, a merged range, a
// date, and shared strings long enough to go on in several records.
TEST_F(SpreadsheetReaderTest, XlsSavedByLibreOfficeIsReadWhole)
{
    const QString fixtures = QStringLiteral(QM_EXCHANGE_FIXTURES);
    for (const QString file : {"/lo-products.xls", "/lo-products.xlsx"}) {
        SCOPED_TRACE(file.toStdString());
        QString error;
        auto reader = SpreadsheetReader::open(fixtures + file, &error);
        ASSERT_TRUE(reader) << error.toStdString();
        EXPECT_EQ(reader->sheetNames(), (QStringList{"产品", "空表"}));
        const QList<QStringList> rows = readAll(fixtures + file);
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows[0], (QStringList{"产品编号", "产品名称", "规格", "预售价", "备注"}));
        EXPECT_EQ(rows[1], (QStringList{"0012", "螺丝", "", "12.5", "2026-03-05"}));
        EXPECT_EQ(rows[2], (QStringList{"P02", "螺母", "M6", "3"}));
        EXPECT_EQ(rows[3], QStringList{});
        EXPECT_EQ(rows[4], (QStringList{"P03", "胶带", "48mm×100m", "48mm×100m", "常用"}));
    }

    const QList<QStringList> many = readAll(fixtures + "/lo-many.xls");
    ASSERT_EQ(many.size(), 251);
    int whole = 0;
    for (int i = 1; i <= 250; ++i) {
        QStringList expected = {QStringLiteral("K%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("镕铸件第%1号有限公司").arg(i)};
        if (i % 7 != 0)
            expected << QStringLiteral("广东省佛山市顺德区第%1号").arg(i);
        whole += many[i] == expected;
    }
    EXPECT_EQ(whole, 250);
}

// A damaged .xls is named with what is wrong with it.
TEST_F(SpreadsheetReaderTest, DamagedXlsSaysWhy)
{
    QFile f(QStringLiteral(QM_EXCHANGE_FIXTURES "/lo-products.xls"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    // The container of a Word document: right container, no workbook in it.
    QByteArray word = whole;
    const QByteArray name = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    const QByteArray other = QByteArray("W\0o\0r\0d\0D\0o\0c\0u\0", 16);
    ASSERT_GE(word.indexOf(name), 0);
    word.replace(name, other);

    // An encrypted .xlsx lives in the same container, in a stream of that name.
    QByteArray sealed = whole;
    const qsizetype entry = sealed.indexOf(name);
    const QString encrypted = QStringLiteral("EncryptedPackage");
    sealed.replace(entry, 64, QByteArray(reinterpret_cast<const char*>(encrypted.utf16()), 32) + QByteArray(32, '\0'));
    sealed[entry + 0x40] = char(34); // the name's size with its terminator
    // A workbook with a password has a FILEPASS record among its first ones:
    // the code page record (type 0x42, two bytes) stands in for one.
    QByteArray locked = whole;
    const QByteArray codePage("\x42\x00\x02\x00", 4);
    ASSERT_GE(locked.indexOf(codePage), 0);
    locked.replace(locked.indexOf(codePage), 4, QByteArray("\x2F\x00\x02\x00", 4));

    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"cut.xls", whole.left(whole.size() / 2), "已损坏或不完整"},
        {"nobook.xls", word, "没有 Excel 工作簿"},
        {"sealed.xlsx", sealed, "设有密码保护"},
        {"locked.xls", locked, "设有密码保护"},
    };
    for (const auto& c : cases) {
        const QString why = refusal(write(c.name, c.bytes));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << c.name << ": " << why.toStdString();
    }
}

TEST_F(SpreadsheetReaderTest, CsvInUtf8OrGb18030)
{
    // "产品编号,名称" in GB18030, then a quoted cell with a comma and a line break.
    const QByteArray gb = "\xB2\xFA\xC6\xB7\xB1\xE0\xBA\xC5,\xC3\xFB\xB3\xC6\r\n0012,\"M6, \xB3\xA4\n\xCC\xF5\"\r\n";
    const QList<QStringList> chinese = readAll(write("gb.csv", gb));
    ASSERT_EQ(chinese.size(), 2);
    EXPECT_EQ(chinese[0], (QStringList{"产品编号", "名称"}));
    EXPECT_EQ(chinese[1], (QStringList{"0012", "M6, 长\n条"}));

    const QList<QStringList> bom = readAll(write("bom.csv", "\xEF\xBB\xBF产品编号,\"单\"\"价\"\n,5\n"));
    ASSERT_EQ(bom.size(), 2);
    EXPECT_EQ(bom[0], (QStringList{"产品编号", "单\"价"}));
    EXPECT_EQ(bom[1], (QStringList{"", "5"}));
}

TEST_F(SpreadsheetReaderTest, CsvQuotesAsSpreadsheetProgramsReadThem)
{
    // A quote inside a cell is a character; a quoted cell may span lines.
    const QList<QStringList> rows = readAll(write("inch.csv", "产品编号,规格\nP1,12\" 管\nP2,\"两\n行\"\nP3,\"x\"\"y\"\n"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1], (QStringList{"P1", "12\" 管"}));
    EXPECT_EQ(rows[2], (QStringList{"P2", "两\n行"}));
    EXPECT_EQ(rows[3], (QStringList{"P3", "x\"y"}));

    // A quote left open is refused, naming the row where it opened (rows
    // as the spreadsheet counts them: the two lines of row 2 are one row).
    const QString why = refusal(write("open.csv", "产品编号,规格\nP1,\"两\n行\"\nP2,\"没有结束\nP3,x\nP4,y\n"));
    EXPECT_TRUE(why.contains("第3行的引号没有结束")) << why.toStdString();
}

// Large parts arrive in pieces: a text cut between two pieces is read whole.
TEST_F(SpreadsheetReaderTest, LargeSheetsReadEveryCellWhole)
{
    QByteArray strings = "<sst>";
    QByteArray sheet = "<worksheet><sheetData>";
    const int rows = 12000;
    for (int r = 1; r <= rows; ++r) {
        strings += "<si><t>共享的产品名称第" + QByteArray::number(r) + "号</t></si>";
        sheet += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"s\"><v>" + QByteArray::number(r - 1)
                 + "</v></c><c t=\"inlineStr\"><is><t>行内文字第" + QByteArray::number(r) + "号</t></is></c></row>";
    }
    strings += "</sst>";
    sheet += "</sheetData></worksheet>";
    ASSERT_GT(strings.size(), 300000);
    ASSERT_GT(sheet.size(), 300000);
    const QList<QStringList> read = readAll(xlsx("large.xlsx", sheet, strings));
    ASSERT_EQ(read.size(), rows);
    int whole = 0;
    for (int r = 0; r < rows; ++r)
        whole += read[r] == QStringList{QStringLiteral("共享的产品名称第%1号").arg(r + 1), QStringLiteral("行内文字第%1号").arg(r + 1)};
    EXPECT_EQ(whole, rows);
}

TEST_F(SpreadsheetReaderTest, FilesThatAreNoSpreadsheetAreRefusedClearly)
{
    const QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
    const QString good = xlsx("good.xlsx", sheet);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();

    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"empty.xlsx", QByteArray(), "是空的"},
        {"truncated.xlsx", whole.left(whole.size() / 2), "已损坏"},
        {"notes.txt", "不是表格", "不是可以导入的表格文件"},
        {"locked.xlsx", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'), "无法读取"},
        {"binary.csv", QByteArray("a,b\n\0\0", 6), "不是表格文件"},
    };
    for (const auto& c : cases) {
        const QString why = refusal(write(c.name, c.bytes));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << c.name << ": " << why.toStdString();
    }
    EXPECT_TRUE(refusal(dir.filePath("missing.xlsx")).contains("无法打开"));
    EXPECT_EQ(readAll(good).value(0), QStringList{"1"});
}

} // namespace
