#pragma once

#include "store/ConnectionSettings.h"
#include "store/DataFolder.h"
#include "store/DbError.h"

#include <QString>
#include <memory>

namespace qm {

class Database;

// The data folder or its database is not there yet (nothing was created):
// the first start may offer to create them, every command refuses.
class NoDatabaseError : public DbError {
public:
    using DbError::DbError;
};

// The program's databases for one data folder: the main database, the send
// log, the per-company template database and the reference database Report.db.
class DataStore {
public:
    // Opens the main database of an existing installation and reads the
    // company name. A missing folder or database, or one without tables,
    // throws NoDatabaseError naming it and creates nothing; a zero-byte,
    // damaged or foreign file throws DbError. Nothing is written to a
    // database that is up to date, so a read-only folder opens for reading.
    static std::unique_ptr<DataStore> open(const DataFolder& folder);
    // Creates the folder, the main database with its shipped rows and the
    // send log; an existing installation is opened as it is. Only setting up
    // a new installation does this (init, the first start's offer).
    static std::unique_ptr<DataStore> create(const DataFolder& folder);
    ~DataStore();

    const DataFolder& folder() const { return m_folder; }
    Engine engine() const { return m_settings.engine; }
    const ConnectionSettings& connectionSettings() const { return m_settings; }

    Database& main() { return *m_main; }
    // The send log: SendDB.db beside the main file, or the main PostgreSQL
    // database itself. Opened on first use; a data folder whose log was
    // never used gets its SendDB.db then.
    Database& sendLog();

    // The company name read at start-up: it names the template database.
    QString companyName() const { return m_companyName; }
    void readCompanyName();

    // ConfigFolder + company name + ".db" and ConfigFolder + "Report.db".
    QString templateDatabasePath() const;
    static QString templateDatabasePath(const DataFolder& folder, const QString& companyName);
    QString referenceDatabasePath() const;
    // Opens a template-layout database, writing it from the carried seed
    // when the file does not exist yet.
    static std::unique_ptr<Database> openTemplateDatabase(const QString& path);
    // Opens Report.db, with its reference tables filled on first use.
    std::unique_ptr<Database> openReferenceDatabase() const;

private:
    DataStore(const DataFolder& folder, const ConnectionSettings& settings);
    static std::unique_ptr<DataStore> openStore(const DataFolder& folder, bool create);

    DataFolder m_folder;
    ConnectionSettings m_settings;
    std::unique_ptr<Database> m_main;
    std::unique_ptr<Database> m_sendLog;
    QString m_companyName;
};

} // namespace qm
