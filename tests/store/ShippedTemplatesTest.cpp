/*
 * Checks the report templates shipped in two tables: the thirteen note and statement rows of
 * ReportInfo in the template database, and the twenty-three list templates of tReportInfo in the
 * main database. Rows are read in id or code order and compared position by position with the
 * expected tables, and every template body must be a report-engine JSON document of some size. The
 * upgrade tests empty a table, leave one user row, lower SchemaVersion and run
 * SchemaManager::ensure twice, so shipped rows must arrive once and the user's row must stay as it
 * was.
 */
#include "store/Dialect.h"
#include "store/SchemaManager.h"
#include "store/ShippedRows.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace qm;

namespace {

// One expected ReportInfo row in column order; isDefault "1" marks one default in class B and one
// in class A.
struct ExpectedRow {
    int id;
    const char* cls;
    const char* name;
    const char* isDefault;
    const char* memo;
};

// The template database as the chooser lists it.
const ExpectedRow ReportRows[] = {
    {47, "B", "通用对账单格式一", "1", "〖A4〗"},
    {52, "B", "通用对账单格式二", "", "〖2等分〗210*140"},
    {60, "B", "通用对账单格式三", "", "〖A4〗"},
    {64, "A", "标准模板一", "", "〖2等分〗"},
    {65, "A", "标准模板二", "1", "〖2等分〗"},
    {66, "A", "标准模板三", "", "〖2等分〗"},
    {67, "A", "标准模板四", "", "〖2等分〗"},
    {68, "A", "标准模板五", "", "〖2等分〗"},
    {69, "A", "标准模板六", "", "〖2等分〗"},
    {70, "A", "标准模板七", "", "〖2等分〗"},
    {71, "A", "标准模板八(21@9.5)", "", "〖3等分〗"},
    {72, "A", "标准模板九", "", "〖2等分〗"},
    {73, "A", "标准模板十（繁体）", "", "〖2等分〗"},
};

// Kept in the order ORDER BY A_Code returns, since the test walks the query and this list side by
// side.
const char* const ListCodes[] = {"B001", "C001", "D001", "E001", "P001", "R001", "R002", "R003", "R004",
                                 "R005", "R006", "R007", "R008", "R009", "R010", "R011", "S001", "T001",
                                 "T002", "T003", "T004", "T005", "T006"};

int count(Database& db, const char* table)
{
    // The table name is pasted into the SQL, so only fixed names are passed here.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
}

// A template file is the engine's JSON, not an empty placeholder.
void ExpectTemplateBytes(const QByteArray& bytes, const std::string& where)
{
    // The body must start as a JSON object, carry the format marker and exceed 1000 bytes.
    EXPECT_TRUE(bytes.startsWith("{")) << where;
    EXPECT_TRUE(bytes.contains("\"format\": \"quillmark-report\"")) << where;
    EXPECT_GT(bytes.size(), 1000) << where;
}

class TemplateDatabaseTest : public test::EngineTest {
protected:
    // The base SetUp must not build the main schema; SetUp below builds the template schema
    // instead.
    bool createSchema() const override { return false; }
    void SetUp() override
    {
        test::EngineTest::SetUp();
        // db stays null when the base SetUp skipped the test for lack of a PostgreSQL server.
        if (db)
            SchemaManager::ensure(*db, SchemaManager::Kind::Templates);
    }
};

TEST_P(TemplateDatabaseTest, ShipsTheThirteenNoteAndStatementTemplates)
{
    QSqlQuery q = db->query("SELECT A_ID, A_ClassName, A_ReportName, A_Default, A_Memo, A_ModifyMaker, A_ModifyDate, "
                            "A_ReportContent FROM ReportInfo ORDER BY A_ID");
    for (const ExpectedRow& row : ReportRows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), row.id);
        EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(row.cls));
        EXPECT_EQ(q.value(2).toString(), QString::fromUtf8(row.name));
        EXPECT_EQ(q.value(3).toString(), QString::fromUtf8(row.isDefault));
        EXPECT_EQ(q.value(4).toString(), QString::fromUtf8(row.memo));
        EXPECT_EQ(q.value(5).toString(), QStringLiteral("系统管理员"));
        // The modify date is stamped when the rows are created, so it must be within two minutes
        // of now.
        EXPECT_LE(qAbs(Dialect::toDateTime(q.value(6)).secsTo(QDateTime::currentDateTime())), 120);
        ExpectTemplateBytes(q.value(7).toByteArray(), row.name);
    }
    // No rows beyond the thirteen shipped ones.
    EXPECT_FALSE(q.next());

    // A template added later is numbered after the shipped ones.
    db->exec("INSERT INTO ReportInfo (A_ClassName, A_ReportName) VALUES ('A', 'mine')");
    // The highest shipped id is 73, so a new row gets 74: the id sequence was moved past the
    // shipped rows.
    EXPECT_EQ(db->scalar("SELECT A_ID FROM ReportInfo WHERE A_ReportName = 'mine'").toInt(), 74);
}

TEST_P(TemplateDatabaseTest, AnOlderDatabaseReceivesThemOnce)
{
    // A database from before the templates shipped: its own rows stay.
    db->exec("DELETE FROM ReportInfo");
    db->exec("INSERT INTO ReportInfo (A_ID, A_ClassName, A_ReportName) VALUES (3, 'A', 'mine')");
    // Version 1 marks a database from before the templates; ensuring twice checks the second run
    // adds nothing.
    db->exec("UPDATE SchemaVersion SET Version = 1");
    SchemaManager::ensure(*db, SchemaManager::Kind::Templates);
    SchemaManager::ensure(*db, SchemaManager::Kind::Templates);
    // 14 is the thirteen shipped rows plus the user's row 3, and the two defaults are the shipped
    // ones.
    EXPECT_EQ(count(*db, "ReportInfo"), 14);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM ReportInfo WHERE A_Default = '1'").toInt(), 2);
    EXPECT_EQ(db->scalar("SELECT A_ReportName FROM ReportInfo WHERE A_ID = 3").toString(), QStringLiteral("mine"));
}

// Instantiated by hand for both engines, with the same names the macro gives.
INSTANTIATE_TEST_SUITE_P(Engines, TemplateDatabaseTest,
                         ::testing::Values(qm::Engine::SQLite, qm::Engine::PostgreSQL), qm::test::engineName);

class ListTemplatesTest : public test::EngineTest {};

TEST_P(ListTemplatesTest, ShipsOneTemplatePerListCode)
{
    const QHash<QString, QString> names = {
        {"B001", "客户报价列表"}, {"C001", "客户列表"},   {"D001", "短信常用语"},
        {"E001", "短信发送记录"}, {"P001", "产品列表"},   {"S001", "系统日志"},
        {"R001", "客户销售报表"}, {"R002", "产品销售报表"}, {"R003", "业务员业绩报表"},
        {"R004", "单据列表"}, {"R005", "送货车号汇总表"}, {"R006", "客户年度汇总表"},
        {"R007", "业务员年度汇总表"}, {"R008", "每日利润汇总表"}, {"R009", "每月利润汇总表"},
        {"R010", "客户送货状况查询"}, {"R011", "单据状态汇总表"},
        {"T001", "客户销售报表(图形)"}, {"T002", "产品销售报表(图形)"}, {"T003", "业务员业绩报表(图形)"},
        {"T004", "送货车号汇总表(图形)"}, {"T005", "每日利润汇总表(图形)"}, {"T006", "每月利润汇总表(图形)"},
    };
    QSqlQuery q = db->query("SELECT A_Code, A_Name, A_Memo, A_ModifyMaker, A_Report FROM tReportInfo ORDER BY A_Code");
    for (const char* code : ListCodes) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QLatin1String(code));
        EXPECT_EQ(q.value(1).toString(), names.value(QLatin1String(code)));
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("〖A4〗"));
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("系统管理员"));
        ExpectTemplateBytes(q.value(4).toByteArray(), code);
    }
    EXPECT_FALSE(q.next());
}

TEST_P(ListTemplatesTest, AnOlderDatabaseReceivesThemOnce)
{
    db->exec("DELETE FROM tReportInfo");
    db->exec("INSERT INTO tReportInfo (A_Code, A_Name) VALUES ('R001', '送货统计')");
    // Version 4 predates the list templates; the two ensure calls must add them once.
    db->exec("UPDATE SchemaVersion SET Version = 4");
    SchemaManager::ensure(*db, SchemaManager::Kind::Main);
    SchemaManager::ensure(*db, SchemaManager::Kind::Main);
    // The six lists, the user's own R001 kept as it is, the other statistics lists.
    EXPECT_EQ(count(*db, "tReportInfo"), 23);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM tReportInfo WHERE A_Code = 'S001'").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT A_Name FROM tReportInfo WHERE A_Code = 'R001'").toString(), QStringLiteral("送货统计"));
}

QM_ON_BOTH_ENGINES(ListTemplatesTest);

} // namespace
