#include "store/Database.h"
#include "store/DbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// The engine's words become the operator's: what happened and where, with
// the engine's own text kept as the last line.
TEST(DbErrorTest, EngineErrorsAreToldInChineseWithTheirDetail)
{
    struct Case {
        const char* text;
        const char* code;
        const char* starts;
    } cases[] = {
        {"database is locked", "5", "数据库“/d/SalesDB.db”正被其他电脑或程序使用"},
        {"database disk image is malformed", "11", "数据库文件“/d/SalesDB.db”已损坏"},
        {"file is not a database", "26", "数据库文件“/d/SalesDB.db”已损坏"},
        {"attempt to write a readonly database", "8", "数据库文件“/d/SalesDB.db”是只读的"},
        {"server closed the connection unexpectedly", "", "与数据库服务器“/d/SalesDB.db”的连接已断开"},
        {"Unable to free statement: ERROR: current transaction is aborted, commands ignored until end of "
         "transaction block\n(25P02) SELECT code FROM",
         "25P02", "数据库“/d/SalesDB.db”中的操作已中止"},
        {"duplicate key value violates unique constraint", "23505", "数据重复"},
        {"no such column: frobnicate", "1", "数据库“/d/SalesDB.db”操作失败。"},
    };
    for (const Case& c : cases) {
        const DbError e = DbError::fromEngine(QString::fromUtf8(c.text), QString::fromLatin1(c.code), "/d/SalesDB.db");
        const QStringList lines = e.message().split('\n');
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.starts))) << e.message().toStdString();
        EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("详细信息：") + QString::fromUtf8(c.text).section('\n', 0, 0)))
            << e.message().toStdString();
        EXPECT_EQ(e.engineText(), QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(DbError::fromEngine("UNIQUE constraint failed: Xsfh.code", "2067", "f").isUniqueViolation());
    EXPECT_TRUE(DbError::fromEngine("database is locked", "5", "f").isBusy());
    EXPECT_FALSE(DbError::fromEngine("database disk image is malformed", "11", "f").isBusy());
}

// A real failure through a connection names the file it happened in.
TEST(DbErrorTest, ConnectionErrorsNameTheirFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("SalesDB.db");
    auto db = Database::openSqlite(file);
    try {
        db->exec("SELECT * FROM no_such_table");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("no such table")) << e.message().toStdString();
    }
}

} // namespace
