#include "store/DbError.h"
#include "store/Dialect.h"
#include "store/SchemaManager.h"
#include "support/TestDatabase.h"

#include <QSqlRecord>

using namespace qm;

namespace {

class SchemaTest : public test::EngineTest {};

TEST_P(SchemaTest, NewDatabaseHoldsTheShippedRows)
{
    EXPECT_EQ(SchemaManager::version(*db), SchemaManager::latestVersion(SchemaManager::Kind::Main));

    // Settings shipped for every option the program reads, numbering rules
    // for the three classes, one company row, the administrator.
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM DataBaseInfo").toInt(), 140);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM DataBaseInfo WHERE ID IN (1012, 1031, 1032, 1033, 1161, 1189)").toInt(), 6);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM BillInfo WHERE A_ClassName IN ('A', 'B', 'C')").toInt(), 3);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Company").toInt(), 1);

    QSqlQuery admin = db->query("SELECT A_Name, A_Flag, A_Lock, A_State, A_PassWord FROM Employee WHERE A_Code = ?",
                                {QStringLiteral("admin")});
    ASSERT_TRUE(admin.next());
    EXPECT_EQ(admin.value(0).toString(), QStringLiteral("系统管理员"));
    EXPECT_EQ(admin.value(1).toInt(), -1);
    EXPECT_EQ(admin.value(2).toInt(), -1);
    EXPECT_EQ(admin.value(3).toInt(), 0);
    EXPECT_TRUE(admin.value(4).toString().isEmpty());

    // Field words are read by row number: codes run 001, 002, … without gaps.
    QSqlQuery words = db->query("SELECT fCode, fNameA, fNameB FROM tSysField ORDER BY fCode");
    int expected = 1;
    while (words.next()) {
        EXPECT_EQ(words.value(0).toString(), QStringLiteral("%1").arg(expected, 3, 10, QLatin1Char('0')));
        EXPECT_FALSE(words.value(1).toString().isEmpty());
        EXPECT_EQ(words.value(2).toString(), words.value(1).toString());
        ++expected;
    }
    EXPECT_GT(expected, 20);
    EXPECT_EQ(db->scalar("SELECT fNameA FROM tSysField WHERE fCode = '001'").toString(), QStringLiteral("送货"));

    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Options WHERE A_Type = ? AND A_Name IN (?, ?)",
                         {QStringLiteral("付款方式"), QStringLiteral("现金"), QStringLiteral("月结")})
                  .toInt(),
              2);
}

TEST_P(SchemaTest, CodesCompareWithoutCaseAndStayUnique)
{
    EXPECT_EQ(db->scalar("SELECT A_Name FROM Employee WHERE A_Code = ?", {QStringLiteral("ADMIN")}).toString(),
              QStringLiteral("系统管理员"));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Employee WHERE A_Code LIKE ?", {QStringLiteral("AD%")}).toInt(), 1);

    const char* inserts[] = {
        "INSERT INTO Employee (A_ID, A_Code, A_Name) VALUES (2, ?, 'x')",
        "INSERT INTO Client (code, name) VALUES (?, 'x')",
        "INSERT INTO ItemCode (code, name) VALUES (?, 'x')",
        "INSERT INTO Xsfh (code) VALUES (?)",
    };
    for (const char* sql : inserts) {
        if (QString::fromLatin1(sql).contains(QLatin1String("Employee"))) {
            try {
                db->exec(QString::fromLatin1(sql), {QStringLiteral("Admin")});
                ADD_FAILURE() << "a second admin was accepted";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.isUniqueViolation()) << e.message().toStdString();
            }
            continue;
        }
        db->exec(QString::fromLatin1(sql), {QStringLiteral("ab-001")});
        try {
            db->exec(QString::fromLatin1(sql), {QStringLiteral("AB-001")});
            ADD_FAILURE() << "duplicate code accepted: " << sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isUniqueViolation()) << e.message().toStdString();
        }
    }
}

TEST_P(SchemaTest, DatesAndYesNoRoundTrip)
{
    const QDateTime when(QDate(2014, 1, 3), QTime(9, 30, 15));
    db->exec("INSERT INTO Xsfh (code, makedate, orderdate, dy) VALUES (?, ?, ?, ?)",
             {QStringLiteral("N1"), when, QDate(2014, 1, 4), true});
    QSqlQuery q = db->query("SELECT makedate, orderdate, dy, sh, Total FROM Xsfh WHERE code = 'N1'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Dialect::toDateTime(q.value(0)), when);
    EXPECT_EQ(Dialect::toDateTime(q.value(1)), QDate(2014, 1, 4).startOfDay());
    EXPECT_EQ(q.value(2).toInt(), -1);
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_TRUE(q.value(4).isNull());

    // Whole-day ranges find the row by its bound dates on both engines.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh WHERE makedate BETWEEN ? AND ?",
                         {QDateTime(QDate(2014, 1, 3), QTime(0, 0)), QDateTime(QDate(2014, 1, 3), QTime(23, 59, 59))})
                  .toInt(),
              1);
    // The log's time stamp is filled by the table itself.
    db->exec("INSERT INTO SysLog (A_Code, A_Act) VALUES ('admin', 'x')");
    const QDateTime stamp = Dialect::toDateTime(db->scalar("SELECT A_ActDateTime FROM SysLog"));
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(SchemaTest, OpeningAgainKeepsTheData)
{
    db->exec("UPDATE DataBaseInfo SET A_Value = 'changed' WHERE ID = 1024");
    SchemaManager::ensure(*db, SchemaManager::Kind::Main);
    EXPECT_EQ(db->scalar("SELECT A_Value FROM DataBaseInfo WHERE ID = 1024").toString(), QStringLiteral("changed"));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Employee").toInt(), 1);
}

class ForeignDatabaseTest : public test::EngineTest {
protected:
    bool createSchema() const override { return false; }
};

TEST_P(ForeignDatabaseTest, IsRefusedAndLeftAlone)
{
    db->exec("CREATE TABLE Something (x INTEGER)");
    EXPECT_THROW(SchemaManager::ensure(*db, SchemaManager::Kind::Main), DbError);
    EXPECT_FALSE(db->tableExists("Xsfh"));
}

TEST_P(ForeignDatabaseTest, TemplateDatabaseGetsItsTables)
{
    SchemaManager::ensure(*db, SchemaManager::Kind::Templates);
    for (const char* table : {"ReportInfo", "Xsfh_Content1", "Modules", "PostCode", "IDCard"})
        EXPECT_TRUE(db->tableExists(QString::fromLatin1(table))) << table;
    EXPECT_EQ(db->scalar("SELECT A_Field FROM Modules WHERE ID = 3").toString(), QStringLiteral("A_XSGL"));
}

} // namespace

QM_ON_BOTH_ENGINES(SchemaTest);
QM_ON_BOTH_ENGINES(ForeignDatabaseTest);
