#include "store/ConnectionSettings.h"
#include "store/DataFolder.h"
#include "store/DbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(ConnectionSettingsTest, ServerTexts)
{
    auto url = ConnectionSettings::parseServer("postgresql://clerk@db.local:6543/shop?sslmode=require");
    ASSERT_TRUE(url);
    EXPECT_EQ(*url, (ServerAddress{"db.local", 6543, "shop", "clerk", "sslmode=require"}));

    auto keywords = ConnectionSettings::parseServer("host=127.0.0.1 port=5433 dbname=qm user=postgres password=secret");
    ASSERT_TRUE(keywords);
    EXPECT_EQ(*keywords, (ServerAddress{"127.0.0.1", 5433, "qm", "postgres", ""})); // the password is never kept

    EXPECT_FALSE(ConnectionSettings::parseServer(""));
    EXPECT_FALSE(ConnectionSettings::parseServer("sqlite"));
    EXPECT_FALSE(ConnectionSettings::parseServer("port=5432"));
    EXPECT_FALSE(ConnectionSettings::parseServer("host=x port=abc"));
    EXPECT_FALSE(ConnectionSettings::parseServer("host=x port=99999"));
    EXPECT_FALSE(ConnectionSettings::parseServer("postgresql://"));
}

// A connection text that names no server is refused: the program never falls
// back to the folder's own files, where notes would be written unseen.
TEST(ConnectionSettingsTest, AnUnreadableEnvironmentTextIsRefused)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    for (const char* text : {"127.0.0.1:5432/qm", "postgresql//clerk@db/qm", "dbname", "host db", "port=5432"}) {
        qputenv("QUILLMARK_DB", text);
        EXPECT_THROW(ConnectionSettings::forFolder(folder), DbError) << text;
    }
    qunsetenv("QUILLMARK_DB");
    EXPECT_FALSE(QFile::exists(folder.salesDb()));
}

TEST(ConnectionSettingsTest, EnvironmentWinsOverDatabaseIniOverSQLite)
{
    QTemporaryDir dir;
    DataFolder folder(dir.path());
    qunsetenv("QUILLMARK_DB");
    EXPECT_EQ(ConnectionSettings::forFolder(folder).engine, Engine::SQLite);

    QFile ini(folder.databaseIni());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Server]\nHost=10.0.0.5\nDatabase=firm\nUser=clerk\n");
    ini.close();
    ConnectionSettings fromIni = ConnectionSettings::forFolder(folder);
    EXPECT_EQ(fromIni.engine, Engine::PostgreSQL);
    EXPECT_EQ(fromIni.server, (ServerAddress{"10.0.0.5", 5432, "firm", "clerk", ""}));

    qputenv("QUILLMARK_DB", "sqlite");
    EXPECT_EQ(ConnectionSettings::forFolder(folder).engine, Engine::SQLite);
    qputenv("QUILLMARK_DB", "host=db2 dbname=other");
    EXPECT_EQ(ConnectionSettings::forFolder(folder).server.host, QStringLiteral("db2"));
    qunsetenv("QUILLMARK_DB");
}

TEST(DataFolderTest, ChosenByOptionThenEnvironment)
{
    qputenv("QUILLMARK_HOME", "/tmp/qm-home");
    EXPECT_EQ(DataFolder::resolve("/tmp/qm-option").root(), QStringLiteral("/tmp/qm-option"));
    EXPECT_EQ(DataFolder::resolve().root(), QStringLiteral("/tmp/qm-home"));
    EXPECT_EQ(DataFolder::resolve().configFolder(), QStringLiteral("/tmp/qm-home/Config/"));
    qunsetenv("QUILLMARK_HOME");
    EXPECT_TRUE(DataFolder::resolve().root().endsWith("/quillmark"));
}

} // namespace
