#pragma once

#include "store/ConnectionSettings.h"
#include "store/DataFolder.h"

#include <QString>
#include <memory>

namespace qm {

class Database;

// The program's databases for one data folder: the main database (created
// with its shipped rows on first open), the send log, the per-company
// template database and the reference database Report.db.
class DataStore {
public:
    // Opens (and if need be creates) the main database and reads the company
    // name. Throws DbError with the engine's text when it cannot.
    static std::unique_ptr<DataStore> open(const DataFolder& folder);
    ~DataStore();

    const DataFolder& folder() const { return m_folder; }
    Engine engine() const { return m_settings.engine; }
    const ConnectionSettings& connectionSettings() const { return m_settings; }

    Database& main() { return *m_main; }
    // The send log: SendDB.db beside the main file, or the main PostgreSQL
    // database itself. Opened on first use.
    Database& sendLog();

    // The company name read at start-up: it names the template database.
    QString companyName() const { return m_companyName; }
    void readCompanyName();

    // ConfigFolder + company name + ".db" and ConfigFolder + "Report.db".
    QString templateDatabasePath() const;
    QString referenceDatabasePath() const;
    // Opens a template-layout database, writing it from the carried seed
    // when the file does not exist yet.
    static std::unique_ptr<Database> openTemplateDatabase(const QString& path);

private:
    DataStore(const DataFolder& folder, const ConnectionSettings& settings);

    DataFolder m_folder;
    ConnectionSettings m_settings;
    std::unique_ptr<Database> m_main;
    std::unique_ptr<Database> m_sendLog;
    QString m_companyName;
};

} // namespace qm
