#include "store/DataStore.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/SchemaManager.h"

namespace qm {

DataStore::DataStore(const DataFolder& folder, const ConnectionSettings& settings)
    : m_folder(folder), m_settings(settings)
{
}

DataStore::~DataStore() = default;

std::unique_ptr<DataStore> DataStore::open(const DataFolder& folder)
{
    if (!folder.ensureExists())
        throw DbError(QStringLiteral("无法创建数据文件夹“%1”").arg(folder.root()));
    std::unique_ptr<DataStore> store(new DataStore(folder, ConnectionSettings::forFolder(folder)));
    store->m_main = Database::open(store->m_settings, folder.salesDb());
    SchemaManager::ensure(*store->m_main, SchemaManager::Kind::Main);
    store->readCompanyName();
    return store;
}

Database& DataStore::sendLog()
{
    if (m_settings.engine == Engine::PostgreSQL)
        return *m_main;
    if (!m_sendLog) {
        auto db = Database::openSqlite(m_folder.sendDb());
        SchemaManager::ensure(*db, SchemaManager::Kind::SendLog);
        m_sendLog = std::move(db);
    }
    return *m_sendLog;
}

void DataStore::readCompanyName()
{
    m_companyName = m_main->scalar(QStringLiteral("SELECT CPName FROM Company")).toString();
}

QString DataStore::templateDatabasePath() const
{
    return m_folder.configFolder() + m_companyName + QStringLiteral(".db");
}

QString DataStore::referenceDatabasePath() const
{
    return m_folder.configFolder() + QStringLiteral("Report.db");
}

std::unique_ptr<Database> DataStore::openTemplateDatabase(const QString& path)
{
    auto db = Database::openSqlite(path);
    SchemaManager::ensure(*db, SchemaManager::Kind::Templates);
    return db;
}

} // namespace qm
