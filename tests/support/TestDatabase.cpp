/*
 * Creates the databases behind EngineTest: a SQLite file in a temporary folder, or a PostgreSQL
 * database with a random name, created and later dropped through the admin server named by
 * QUILLMARK_TEST_PG. EngineTest::SetUp skips or fails PostgreSQL runs when that variable is empty,
 * then connects and builds the main schema unless the fixture opts out.
 */
#include "support/TestDatabase.h"

#include "store/SchemaManager.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QUuid>

namespace qm::test {

namespace {

QString adminSpec()
{
    return qEnvironmentVariable("QUILLMARK_TEST_PG");
}

ServerAddress adminServer()
{
    auto server = ConnectionSettings::parseServer(adminSpec());
    // An unparsable spec falls back to a default ServerAddress.
    return server ? *server : ServerAddress{};
}

} // namespace

bool ScratchDatabase::postgresAvailable()
{
    return !adminSpec().isEmpty();
}

ScratchDatabase::ScratchDatabase(Engine engine) : m_engine(engine)
{
    if (engine != Engine::PostgreSQL)
        return;
    // Sixteen hex characters of a new UUID after "qmtest_" give each test its own name, usable
    // unquoted in the SQL below.
    m_pgName = QStringLiteral("qmtest_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    auto admin = Database::openPostgres(adminServer());
    admin->exec(QStringLiteral("CREATE DATABASE %1").arg(m_pgName));
}

ScratchDatabase::~ScratchDatabase()
{
    if (m_pgName.isEmpty())
        return;
    // Errors while dropping are swallowed so the destructor never throws.
    try {
        auto admin = Database::openPostgres(adminServer());
        // FORCE drops the database even while connections to it are still open.
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    } catch (...) {
        // The cluster is thrown away after the run anyway.
    }
}

std::unique_ptr<Database> ScratchDatabase::connect() const
{
    if (m_engine == Engine::SQLite)
        return Database::openSqlite(m_dir.filePath(QStringLiteral("SalesDB.db")));
    ServerAddress server = adminServer();
    server.database = m_pgName;
    return Database::openPostgres(server);
}

std::unique_ptr<DataStore> ScratchDatabase::openStore() const
{
    // QUILLMARK_DB is set only around DataStore::open, so the store picks this database, and is
    // restored afterwards.
    const QByteArray before = qgetenv("QUILLMARK_DB");
    qputenv("QUILLMARK_DB", serverSpec().toUtf8());
    auto store = DataStore::open(DataFolder(m_dir.path()));
    qputenv("QUILLMARK_DB", before);
    return store;
}

QString ScratchDatabase::serverSpec() const
{
    if (m_engine == Engine::SQLite)
        return {};
    const ServerAddress s = adminServer();
    QString spec = QStringLiteral("host=%1 port=%2 dbname=%3").arg(s.host).arg(s.port).arg(m_pgName);
    // A user is added only when the admin spec names one.
    if (!s.user.isEmpty())
        spec += QStringLiteral(" user=") + s.user;
    return spec;
}

void EngineTest::SetUp()
{
    if (GetParam() == Engine::PostgreSQL && !ScratchDatabase::postgresAvailable()) {
        if (!qEnvironmentVariableIsEmpty("QUILLMARK_TEST_REQUIRE_PG"))
            FAIL() << "QUILLMARK_TEST_PG is not set";
        GTEST_SKIP() << "no PostgreSQL server (QUILLMARK_TEST_PG)";
    }
    scratch = std::make_unique<ScratchDatabase>(GetParam());
    db = scratch->connect();
    if (createSchema())
        SchemaManager::ensure(*db, SchemaManager::Kind::Main);
}

void EngineTest::TearDown()
{
    // The connection goes first so it is closed before the scratch database is dropped.
    db.reset();
    scratch.reset();
}

void StoreSettingAsIs(Database& db, int id, const QString& value)
{
    // A plain UPDATE with bound values, with no check on the text.
    db.exec(QStringLiteral("UPDATE DataBaseInfo SET A_Value = ? WHERE ID = ?"), {value, id});
}

void CloseAllConnections()
{
    // Passing false looks up each connection without opening it, then closes it.
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

} // namespace qm::test
