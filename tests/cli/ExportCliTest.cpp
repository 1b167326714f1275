#include "support/CliRunner.h"
#include "support/TestDatabase.h"
#include "support/XlsxDump.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qm;

namespace {

class ExportCliTest : public test::EngineTest {
protected:
    test::CliResult cli(QStringList args)
    {
        args.prepend(scratch->dataFolder());
        args.prepend("--data-dir");
        return test::RunCli(QStringLiteral(QUILLMARK_CLI), args, scratch->serverSpec());
    }
    void note(const QString& code, const QString& clientCode, const QString& client, const QDate& date, double total,
              int printed, int voided = 0)
    {
        db->exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, username, orderdate, makedate, dy, sh, "
                                "sk, zf, Total, fYSMoney) VALUES (?, ?, ?, '系统管理员', ?, ?, ?, 0, 0, ?, ?, ?)"),
                 {code, clientCode, client, db->dialect().toDb(date.startOfDay()),
                  db->dialect().toDb(QDateTime(date, QTime(9, 30))), printed, voided, total, total});
    }

    QTemporaryDir dir;
};

TEST_P(ExportCliTest, NotesAreExportedAsTheListLaysThemOutForTheConditionsGiven)
{
    note("N1", "0012", "甲公司", QDate(2024, 3, 1), 100.5, -1);
    note("N2", "0013", "乙公司", QDate(2024, 3, 10), 20, 0);
    note("N3", "0012", "甲公司", QDate(2024, 4, 1), 7, 0);
    const QString file = dir.filePath("notes.xlsx");

    const test::CliResult r =
        cli({"export", "notes", "--from", "2024-03-01", "--to", "2024-03-31", "--customer", "甲", "--xlsx", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QFileInfo(file).absoluteFilePath());

    const test::XlsxDump d = test::ReadXlsx(file);
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    EXPECT_EQ(d.text("A1"), QStringLiteral("送货单管理"));
    // Hidden columns come first (客户编号), the status group under one title.
    EXPECT_EQ(d.text("A2"), QStringLiteral("客户编号"));
    EXPECT_EQ(d.text("G2"), QStringLiteral("状态"));
    EXPECT_TRUE(d.merges.contains("G2:J2"));
    EXPECT_EQ(d.text("G3"), QStringLiteral("打印"));
    // The one note: its customer code stays text, the date as a date, the amount a number.
    EXPECT_EQ(d.cell("A4").type, QStringLiteral("s"));
    EXPECT_EQ(d.text("A4"), QStringLiteral("0012"));
    EXPECT_EQ(d.text("E4"), QStringLiteral("N1"));
    EXPECT_EQ(d.cell("F4").type, QStringLiteral("n"));
    EXPECT_EQ(d.text("F4"), QStringLiteral("45352")); // 2024-03-01
    EXPECT_EQ(d.cell("F4").format, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(d.cell("V4").type, QStringLiteral("n")); // 制单日期 09:30
    EXPECT_EQ(d.text("V4").left(11), QStringLiteral("45352.39583"));
    EXPECT_EQ(d.cell("V4").format, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    EXPECT_EQ(d.text("G4"), QStringLiteral("√"));
    EXPECT_EQ(d.cell("N4").type, QStringLiteral("n"));
    EXPECT_EQ(d.text("N4"), QStringLiteral("100.5"));
    EXPECT_EQ(d.cell("N4").format, QStringLiteral("###0.00")) << "the firm's money format";
    // The footer row: the count and the sums, numbers in the list's format.
    EXPECT_EQ(d.text("B5"), QStringLiteral("合计："));
    EXPECT_EQ(d.cell("E5").type, QStringLiteral("n"));
    EXPECT_EQ(d.text("E5"), QStringLiteral("1"));
    EXPECT_EQ(d.cell("N5").type, QStringLiteral("n"));
    EXPECT_EQ(d.text("N5"), QStringLiteral("100.5"));
    EXPECT_EQ(d.cell("N5").format, QStringLiteral("###0.00"));
    EXPECT_EQ(d.lastRow(), 5);

    // Without conditions: every note but the void ones, unless asked for.
    note("N4", "0014", "丙公司", QDate(2024, 4, 2), 0.1, 0);
    note("N5", "0014", "丙公司", QDate(2024, 4, 3), 0.2, 0);
    note("N6", "0014", "丙公司", QDate(2024, 4, 4), 50, 0, -1);
    ASSERT_EQ(cli({"export", "notes", "--xlsx", file}).exitCode, 0);
    const test::XlsxDump all = test::ReadXlsx(file);
    EXPECT_EQ(all.text("E5"), QStringLiteral("N2"));
    EXPECT_EQ(all.text("E9"), QStringLiteral("5"));
    EXPECT_EQ(all.text("N9").toDouble(), 127.8) << "no binary noise in the sum";
    ASSERT_EQ(cli({"export", "notes", "--with-void", "--xlsx", file}).exitCode, 0);
    const test::XlsxDump withVoid = test::ReadXlsx(file);
    EXPECT_EQ(withVoid.text("E9"), QStringLiteral("N6"));
    EXPECT_EQ(withVoid.text("J9"), QStringLiteral("√")) << "marked void";
    EXPECT_EQ(withVoid.text("E10"), QStringLiteral("6"));
    EXPECT_EQ(withVoid.text("N10").toDouble(), 177.8);
}

// Texts that a spreadsheet would take for a formula stay texts.
TEST_P(ExportCliTest, FormulaLikeTextsStayText)
{
    db->exec("INSERT INTO Client (code, name, tel, address, Flags) VALUES ('=1+1', '+甲', '-5', '@地址', -1)");
    const QString file = dir.filePath("customers.xlsx");
    ASSERT_EQ(cli({"export", "customers", "--xlsx", file}).exitCode, 0);
    const test::XlsxDump d = test::ReadXlsx(file);
    QStringList texts;
    for (const QString ref : {"A3", "B3", "E3", "H3"}) {
        EXPECT_EQ(d.cell(ref).type, QStringLiteral("s")) << ref.toStdString();
        texts << d.text(ref);
    }
    EXPECT_EQ(texts, (QStringList{"=1+1", "+甲", "-5", "@地址"}));
}

TEST_P(ExportCliTest, ProductsAndCustomers)
{
    db->exec("INSERT INTO ItemCode (code, name, spec, unit, tysj, cbj, Flags) VALUES ('0012', '螺栓', 'M8', '个', 2.5, 1, -1)");
    db->exec("INSERT INTO Client (code, name, tel, Flags) VALUES ('KH0001', '甲公司', '0571-1234', -1)");
    const QString products = dir.filePath("products.xlsx");
    const QString customers = dir.filePath("customers.xlsx");
    ASSERT_EQ(cli({"export", "products", "--xlsx", products}).exitCode, 0);
    ASSERT_EQ(cli({"export", "customers", "--xlsx", customers}).exitCode, 0);

    const test::XlsxDump p = test::ReadXlsx(products);
    EXPECT_EQ(p.text("A1"), QStringLiteral("产品资料管理"));
    EXPECT_EQ(p.text("A2"), QStringLiteral("产品编号"));
    EXPECT_EQ(p.cell("A3").type, QStringLiteral("s"));
    EXPECT_EQ(p.text("A3"), QStringLiteral("0012"));
    EXPECT_EQ(p.cell("G3").type, QStringLiteral("n"));
    EXPECT_EQ(p.text("G3"), QStringLiteral("2.5"));
    EXPECT_EQ(p.cell("G3").format, QStringLiteral("###0.00")) << "the firm's price format";

    const test::XlsxDump c = test::ReadXlsx(customers);
    EXPECT_EQ(c.text("A1"), QStringLiteral("客户资料管理"));
    EXPECT_EQ(c.text("B3"), QStringLiteral("甲公司"));
    EXPECT_EQ(c.text("E3"), QStringLiteral("0571-1234"));
}

TEST_P(ExportCliTest, RefusalsSayWhy)
{
    for (const QStringList& args :
         {QStringList{"export", "notes"}, QStringList{"export", "orders", "--xlsx", "x.xlsx"},
          QStringList{"export", "notes", "--from", "3月1日", "--xlsx", "x.xlsx"},
          QStringList{"export", "products", "--xlsx", dir.filePath("no/such/folder/x.xlsx")}}) {
        const test::CliResult r = cli(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << args.join(' ').toStdString();
    }
}

QM_ON_BOTH_ENGINES(ExportCliTest);

} // namespace
