#pragma once

#include "store/ConnectionSettings.h"
#include "store/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace qm {

// One open connection to the main database, the send log or a template
// database. Every statement goes through here with bound values; failures
// throw DbError with the engine's text.
class Database {
public:
    static std::unique_ptr<Database> openSqlite(const QString& file);
    static std::unique_ptr<Database> openPostgres(const ServerAddress& server);
    static std::unique_ptr<Database> open(const ConnectionSettings& settings, const QString& sqliteFile);
    // How this process names its sessions on a server ("quillmark host pid").
    static QString sessionTag();

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Engine engine() const { return m_dialect.engine(); }
    const Dialect& dialect() const { return m_dialect; }
    QSqlDatabase handle() const;
    QString connectionName() const { return m_name; }
    // The SQLite file, or a description of the server; for messages.
    QString location() const { return m_location; }
    // An SQLite file in a place this process may not write (a read-only
    // folder or file): opened for reading only, and no WAL files made.
    // Writing fails with the engine's "read-only" error naming the file.
    bool readOnly() const { return m_readOnly; }

    // Runs a statement with '?' placeholders; the returned query is positioned
    // before the first row.
    QSqlQuery query(const QString& sql, const QVariantList& params = {});
    // Runs a statement and returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or a null value when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    bool tableExists(const QString& table);

    // Transactions nest: the outer one is a real transaction (BEGIN IMMEDIATE
    // on SQLite, so two writers wait for each other instead of failing), the
    // inner ones are savepoints. Prefer the Transaction guard below.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

private:
    Database(const QString& name, Engine engine, const QString& location);
    void execRaw(const QString& sql);
    void beginImmediate();

    QString m_name;
    Dialect m_dialect;
    QString m_location;
    int m_depth = 0;
    bool m_readOnly = false;
};

// Long IN lists are bound this many values at a time, within every
// engine's limit on the values of one statement.
constexpr int kInListChunk = 500;

// "?,?,?": the placeholders of a list of `count` bound values (an IN list).
inline QString Placeholders(int count)
{
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

// Commits when asked, rolls back when it goes out of scope without a commit
// (an exception on the way out leaves the data as it was).
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    // Ends the transaction now, undoing what it wrote.
    void rollback();

private:
    Database& m_db;
    bool m_open = true;
};

} // namespace qm
