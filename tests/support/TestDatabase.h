#pragma once

#include "store/ConnectionSettings.h"
#include "store/Database.h"
#include "store/DataStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace qm::test {

// A fresh, empty database on one engine, dropped again at the end.
// PostgreSQL tests need $QUILLMARK_TEST_PG (libpq keywords of a server where
// the user may create databases); without it they are skipped, unless
// $QUILLMARK_TEST_REQUIRE_PG is set, when they fail.
class ScratchDatabase {
public:
    explicit ScratchDatabase(Engine engine);
    ~ScratchDatabase();

    static bool postgresAvailable();

    Engine engine() const { return m_engine; }
    // A connection of its own; several may be open at once.
    std::unique_ptr<Database> connect() const;
    // The program's store over this database, as a window would have it.
    std::unique_ptr<DataStore> openStore() const;
    // What a child process sets as $QUILLMARK_DB ("" on SQLite).
    QString serverSpec() const;
    // The data folder whose SalesDB.db is this database (SQLite), or an
    // empty folder to pair with serverSpec() (PostgreSQL).
    QString dataFolder() const { return m_dir.path(); }

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_pgName;
};

// Parameterised over both engines: each test gets `db`, a connection to a
// new database that already holds the schema and the shipped rows.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ScratchDatabase> scratch;
    std::unique_ptr<Database> db;
    // Skips schema creation for tests of the schema itself.
    virtual bool createSchema() const { return true; }
};

std::string engineName(const ::testing::TestParamInfo<Engine>& info);

// Writes a setting as an older program or a hand edit may have left it,
// past the checks the program makes when it stores one.
void StoreSettingAsIs(Database& db, int id, const QString& value);

// Closes every database connection of the process under the windows that
// use them, as a dropped server or a lost network share does: what they do
// next on the database fails.
void CloseAllConnections();

} // namespace qm::test

namespace qm {
// Test names and failure messages say the engine by name.
inline void PrintTo(Engine engine, std::ostream* os)
{
    *os << (engine == Engine::PostgreSQL ? "PostgreSQL" : "SQLite");
}
} // namespace qm

#define QM_ON_BOTH_ENGINES(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(qm::Engine::SQLite, qm::Engine::PostgreSQL), \
                             qm::test::engineName)
