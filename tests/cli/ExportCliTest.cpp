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
              int printed)
    {
        db->exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, username, orderdate, makedate, dy, sh, "
                                "sk, zf, Total, fYSMoney) VALUES (?, ?, ?, '系统管理员', ?, ?, ?, 0, 0, 0, ?, ?)"),
                 {code, clientCode, client, db->dialect().toDb(date.startOfDay()),
                  db->dialect().toDb(QDateTime(date, QTime(9, 30))), printed, total, total});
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
    EXPECT_EQ(d.text("F4"), QStringLiteral("2024-03-01"));
    EXPECT_EQ(d.text("G4"), QStringLiteral("√"));
    EXPECT_EQ(d.cell("N4").type, QStringLiteral("n"));
    EXPECT_EQ(d.text("N4"), QStringLiteral("100.5"));
    // The footer row: the count and the sums as the list shows them.
    EXPECT_EQ(d.text("B5"), QStringLiteral("合计："));
    EXPECT_EQ(d.text("E5"), QStringLiteral("1"));
    EXPECT_TRUE(d.text("N5").startsWith(QStringLiteral("100.5"))) << d.text("N5").toStdString();
    EXPECT_EQ(d.lastRow(), 5);

    // Without conditions: every note.
    ASSERT_EQ(cli({"export", "notes", "--xlsx", file}).exitCode, 0);
    EXPECT_EQ(test::ReadXlsx(file).text("E5"), QStringLiteral("N2"));
    EXPECT_EQ(test::ReadXlsx(file).text("E7"), QStringLiteral("3"));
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
