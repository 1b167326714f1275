/*
 * Checks that SQL query results and in-memory rows are read as report datasets. The SqlDataset
 * fixture fills a note table and a three-line table, and its join query feeds SqlQueryDataset
 * twice: once as a forward-only query and once as a prepared scrollable one. The second run also
 * drives ReportEngine over a template whose text boxes name the dataset's fields. A plain test
 * covers how MemoryDataset resolves table-qualified names and builds rows from maps.
 */
#include "ReportTestSupport.h"

#include "report/ReportEngine.h"
#include "report/SqlQueryDataset.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace qm::report;
using namespace qm::report::test;

namespace {

class SqlDataset : public qm::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // With no database for this engine, SetUp stops here and creates nothing.
        if (!db)
            return;
        db->exec(QStringLiteral("CREATE TABLE rt_note (code varchar(20), bz varchar(50))"));
        // The logo column is declared bytea and renamed to blob on SQLite, so one statement serves
        // both engines.
        db->exec(QStringLiteral("CREATE TABLE rt_line (mainform varchar(20), sid integer, name varchar(50), bz varchar(50), "
                                "money numeric(12,2), logo bytea)")
                     .replace(QStringLiteral("bytea"), db->engine() == qm::Engine::SQLite ? QStringLiteral("blob") : QStringLiteral("bytea")));
        db->exec(QStringLiteral("INSERT INTO rt_note VALUES (?, ?)"), {QStringLiteral("XS0001"), QStringLiteral("单据备注")});
        // Three lines for note XS0001, sid 1 to 3, with money i × 1.25 (1.25, 2.5, 3.75) and the
        // same two-byte logo.
        for (int i = 1; i <= 3; ++i)
            db->exec(QStringLiteral("INSERT INTO rt_line VALUES (?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("XS0001"), i, QStringLiteral("商品%1").arg(i), QStringLiteral("行备注%1").arg(i), i * 1.25,
                      QByteArray("\x01\x02", 2)});
    }

    // The note joined with its lines, the shared columns named by table.
    QString joinSql() const
    {
        // Quoting the aliases keeps "A.bz" and "B.bz" apart in the result, and ORDER BY b.sid
        // makes row 0 the line with sid 1.
        return QStringLiteral("SELECT a.code, a.bz AS \"A.bz\", b.sid, b.name, b.bz AS \"B.bz\", b.money, b.logo "
                              "FROM rt_note AS a INNER JOIN rt_line AS b ON a.code = b.mainform "
                              "WHERE a.code = ? ORDER BY b.sid");
    }
};

} // namespace

TEST_P(SqlDataset, ReadsAForwardOnlyQueryAndGoesBackOverIt)
{
    QSqlQuery query = db->query(joinSql(), {QStringLiteral("XS0001")});
    // The query cannot scroll back, yet first() after seek(2) still works, so the dataset has to
    // hold the rows itself.
    ASSERT_TRUE(query.isForwardOnly());
    SqlQueryDataset rows(QStringLiteral("FSaleXSD.XSReport"), query);
    EXPECT_EQ(rows.rowCount(), 3);
    ASSERT_TRUE(rows.seek(2));
    // Names match regardless of case: "b.BZ" finds the column aliased "B.bz", and "NAME" below
    // finds name.
    EXPECT_EQ(rows.value(QStringLiteral("b.BZ")).toString(), QStringLiteral("行备注3"));
    ASSERT_TRUE(rows.first()); // back again
    EXPECT_EQ(rows.value(QStringLiteral("A.bz")).toString(), QStringLiteral("单据备注"));
    EXPECT_EQ(rows.value(QStringLiteral("NAME")).toString(), QStringLiteral("商品1"));
    EXPECT_DOUBLE_EQ(rows.value(QStringLiteral("money")).toDouble(), 1.25);
    EXPECT_EQ(rows.blob(QStringLiteral("logo")), QByteArray("\x01\x02", 2));
    EXPECT_FALSE(rows.value(QStringLiteral("nothing")).isValid());
    // Rows are 0 to 2, so seek(3) fails and leaves the dataset at its end, where a field reads as
    // an invalid QVariant.
    EXPECT_FALSE(rows.seek(3));
    EXPECT_TRUE(rows.atEnd());
    EXPECT_FALSE(rows.value(QStringLiteral("name")).isValid());
}

TEST_P(SqlDataset, ReadsAScrollableQueryInPlaceAndFillsATemplate)
{
    // Prepared and bound by hand on the connection handle rather than through db->query, which in
    // the test above gave a forward-only query.
    QSqlQuery query(db->handle());
    ASSERT_TRUE(query.prepare(joinSql()));
    query.addBindValue(QStringLiteral("XS0001"));
    ASSERT_TRUE(query.exec());
    SqlQueryDataset rows(QStringLiteral("FSaleXSD.XSReport"), query);
    EXPECT_EQ(rows.rowCount(), 3);

    ReportTemplate report;
    ReportPage* page = AddPage(report, 100, 80);
    ReportBand* header = AddBand(*page, BandKind::PageHeader, QStringLiteral("H"), 10);
    AddText(report, *header, QStringLiteral("Code"), {0, 0, 90, 8}, QStringLiteral("[FSaleXSD.XSReport.\"code\"] [FSaleXSD.XSReport.\"A.bz\"]"));
    // The master band repeats once per row of the dataset named here; the header text is filled
    // from the first row, giving "XS0001 单据备注".
    ReportBand* band = AddBand(*page, BandKind::MasterData, QStringLiteral("M"), 8, QStringLiteral("FSaleXSD.XSReport"));
    AddText(report, *band, QStringLiteral("Line"), {0, 0, 90, 8}, QStringLiteral("[FSaleXSD.XSReport.\"name\"] [FSaleXSD.XSReport.\"B.Bz\"]"));
    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.setDataset(&rows);
    PageCollector pages;
    ASSERT_TRUE(engine.preparePages(pages));
    ASSERT_EQ(pages.pages.size(), 1u);
    // One header line, then one line per row in sid order.
    EXPECT_EQ(Texts(pages.pages[0]), (QStringList{"XS0001 单据备注", "商品1 行备注1", "商品2 行备注2", "商品3 行备注3"}));
}

TEST(ReportDatasets, AliasesFindPlainColumnsOnlyWhenUnambiguous)
{
    // Two columns are both named bz; the single row sets them to "a" and "b".
    MemoryDataset rows(QStringLiteral("D"), {"code", "bz", "name", "bz"}, {{"X", "a", "n", "b"}});
    rows.first();
    // "B.name" has no exact match, so the table prefix is dropped and the one plain "name" column
    // answers.
    EXPECT_EQ(rows.value(QStringLiteral("B.name")).toString(), QStringLiteral("n"));
    EXPECT_FALSE(rows.value(QStringLiteral("B.bz")).isValid()); // two "bz": neither
    // An unqualified name takes the first matching column even when there are two of that name.
    EXPECT_EQ(rows.value(QStringLiteral("BZ")).toString(), QStringLiteral("a"));

    const MemoryDataset maps = MemoryDataset::fromMaps(QStringLiteral("M"), {{{"a", 1}}, {{"b", 2}, {"a", 3}}});
    // Field names are the union of the maps' keys without duplicates, and each map is one row.
    EXPECT_EQ(maps.fieldNames(), (QStringList{"a", "b"}));
    EXPECT_EQ(maps.rowCount(), 2);
}

// Runs every TEST_P of SqlDataset once per engine; SetUp reads the engine from db->engine().
QM_ON_BOTH_ENGINES(SqlDataset);
