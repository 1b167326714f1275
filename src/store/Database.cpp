#include "store/Database.h"

#include "store/DbError.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>
#include <QThread>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

namespace qm {

namespace {

// How long a writer waits for the others before it gives up.
constexpr int kBusyWaitMs = 15000;

QString nextConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("qm-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

DbError errorOf(const QSqlError& error, const QString& location)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return DbError::fromEngine(text, error.nativeErrorCode(), location);
}

// access() rather than the mode bits: it also knows a read-only mount, and
// that the owner of a file may write it whatever its group and others may.
bool canWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// A file nobody may change here: in a read-only folder SQLite can create
// neither a journal nor the WAL files, so a writer cannot exist either.
bool readOnlyPlace(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() && !(canWrite(file) && canWrite(info.absolutePath()));
}

} // namespace

Database::Database(const QString& name, Engine engine, const QString& location)
    : m_name(name), m_dialect(engine), m_location(location)
{
}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_depth > 0)
                db.exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Database> Database::openSqlite(const QString& file)
{
    const QString name = nextConnectionName();
    std::unique_ptr<Database> result(new Database(name, Engine::SQLite, file));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // Several seats (or the program and quillmark-cli) may write at once:
    // a writer waits for the other instead of failing at once.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyWaitMs);
    result->m_readOnly = readOnlyPlace(file);
    if (!result->m_readOnly) {
        db.setDatabaseName(file);
    } else if (QFileInfo::exists(file + QStringLiteral("-wal"))) {
        // Changes still wait in the WAL file: read them through it.
        db.setDatabaseName(file);
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    } else {
        // A WAL database needs its -shm file even to be read; where it
        // cannot be created, "immutable" reads the file as it stands.
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?immutable=1"));
        options += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
    }
    db.setConnectOptions(options);
    if (!db.open())
        throw errorOf(db.lastError(), file);
    if (result->m_readOnly) {
        // Reading touches the file: a foreign or damaged one says so here.
        result->execRaw(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        return result;
    }
    result->execRaw(QStringLiteral("PRAGMA journal_mode=WAL"));
    result->execRaw(QStringLiteral("PRAGMA synchronous=FULL"));
    // Savepoints inside a save keep the pages they change in a side journal;
    // in memory that costs nothing, in a temporary file it is a file created,
    // written and removed for every save.
    result->execRaw(QStringLiteral("PRAGMA temp_store=MEMORY"));
    return result;
}

std::unique_ptr<Database> Database::openPostgres(const ServerAddress& server)
{
    const QString name = nextConnectionName();
    const QString location = QStringLiteral("%1:%2/%3").arg(server.host).arg(server.port).arg(server.database);
    std::unique_ptr<Database> result(new Database(name, Engine::PostgreSQL, location));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    QStringList options{QStringLiteral("connect_timeout=10")};
    if (!server.options.isEmpty())
        options << server.options;
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        throw errorOf(db.lastError(), location);
    result->execRaw(QStringLiteral("SET client_min_messages TO warning"));
    // The server's list of sessions tells this program's own from other seats'.
    result->query(QStringLiteral("SELECT set_config('application_name', ?, false)"), {sessionTag()});
    return result;
}

QString Database::sessionTag()
{
    return QStringLiteral("quillmark %1 %2").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid());
}

std::unique_ptr<Database> Database::open(const ConnectionSettings& settings, const QString& sqliteFile)
{
    if (settings.engine == Engine::PostgreSQL)
        return openPostgres(settings.server);
    return openSqlite(sqliteFile);
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Database::query(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throw errorOf(q.lastError(), m_location);
        return q;
    }
    if (!q.prepare(sql))
        throw errorOf(q.lastError(), m_location);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, m_dialect.toDb(params.at(i)));
    if (!q.exec())
        throw errorOf(q.lastError(), m_location);
    return q;
}

int Database::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = query(sql, params);
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = query(sql, params);
    if (!q.next())
        return {};
    return q.value(0);
}

bool Database::tableExists(const QString& table)
{
    if (m_dialect.isPostgres())
        return scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                     "AND lower(tablename) = lower(?)"),
                      {table})
            .isValid();
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"),
                  {table})
        .isValid();
}

void Database::execRaw(const QString& sql)
{
    QSqlQuery q(handle());
    if (!q.exec(sql))
        throw errorOf(q.lastError(), m_location);
}

void Database::begin()
{
    if (m_depth == 0 && m_dialect.isPostgres())
        execRaw(QStringLiteral("BEGIN"));
    else if (m_depth == 0)
        beginImmediate();
    else
        execRaw(QStringLiteral("SAVEPOINT qm_sp%1").arg(m_depth));
    ++m_depth;
}

void Database::beginImmediate()
{
    // The busy timeout makes SQLite wait for another writer, but not when it
    // finds this connection's view of the file outdated: then it answers
    // "busy" at once. Waiting a little and starting over gives a fresh view;
    // other writers' transactions are short.
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        try {
            execRaw(QStringLiteral("BEGIN IMMEDIATE"));
            return;
        } catch (const DbError& e) {
            if (!e.isBusy() || waited.elapsed() > kBusyWaitMs)
                throw;
        }
        QThread::msleep(std::min(10 + 10 * attempt, 200));
    }
}

void Database::commit()
{
    if (m_depth == 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        try {
            execRaw(QStringLiteral("COMMIT"));
        } catch (...) {
            try {
                execRaw(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
    } else
        execRaw(QStringLiteral("RELEASE SAVEPOINT qm_sp%1").arg(m_depth));
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        execRaw(QStringLiteral("ROLLBACK"));
    } else {
        execRaw(QStringLiteral("ROLLBACK TO SAVEPOINT qm_sp%1").arg(m_depth));
        execRaw(QStringLiteral("RELEASE SAVEPOINT qm_sp%1").arg(m_depth));
    }
}

Transaction::Transaction(Database& db) : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_db.rollback();
    } catch (...) {
        // The connection is gone; the engine has dropped the transaction.
    }
}

void Transaction::commit()
{
    m_open = false;
    m_db.commit();
}

void Transaction::rollback()
{
    m_open = false;
    m_db.rollback();
}

} // namespace qm
