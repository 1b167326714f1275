#include "store/DataStore.h"
#include "store/ShippedRows.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/SchemaManager.h"

#include <QDir>
#include <QFileInfo>

namespace qm {

DataStore::DataStore(const DataFolder& folder, const ConnectionSettings& settings)
    : m_folder(folder), m_settings(settings)
{
}

DataStore::~DataStore() = default;

namespace {

// SQLite takes an empty file for a new database; here it is what is left of
// one that was lost (a failed copy, a full disk), and creating the tables
// afresh would start the numbering again at 0001.
void refuseEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile() && info.size() == 0)
        throw DbError(QStringLiteral("数据库文件“%1”已损坏，或不是本程序的数据库。\n详细信息：文件长度为 0 字节").arg(path));
}

} // namespace

std::unique_ptr<DataStore> DataStore::open(const DataFolder& folder)
{
    return openStore(folder, false);
}

std::unique_ptr<DataStore> DataStore::create(const DataFolder& folder)
{
    auto store = openStore(folder, true);
    store->sendLog();
    return store;
}

std::unique_ptr<DataStore> DataStore::openStore(const DataFolder& folder, bool create)
{
    if (create && !folder.ensureExists())
        throw DbError(QStringLiteral("无法创建数据文件夹“%1”").arg(folder.root()));
    if (!folder.exists())
        throw NoDatabaseError(QStringLiteral("数据文件夹“%1”不存在。").arg(folder.root()));
    std::unique_ptr<DataStore> store(new DataStore(folder, ConnectionSettings::forFolder(folder)));
    const bool sqlite = store->m_settings.engine == Engine::SQLite;
    if (sqlite) {
        if (!create && !QFileInfo::exists(folder.salesDb()))
            throw NoDatabaseError(QStringLiteral("数据库文件“%1”不存在。").arg(folder.salesDb()));
        refuseEmptyFile(folder.salesDb());
    }
    store->m_main = Database::open(store->m_settings, folder.salesDb());
    if (!create && SchemaManager::version(*store->m_main) == 0 && SchemaManager::isEmpty(*store->m_main))
        throw NoDatabaseError(QStringLiteral("数据库“%1”中还没有本程序的数据。").arg(store->m_main->location()));
    SchemaManager::ensure(*store->m_main, SchemaManager::Kind::Main);
    store->readCompanyName();
    return store;
}

Database& DataStore::sendLog()
{
    if (m_settings.engine == Engine::PostgreSQL)
        return *m_main;
    if (!m_sendLog) {
        refuseEmptyFile(m_folder.sendDb());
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
    return templateDatabasePath(m_folder, m_companyName);
}

QString DataStore::templateDatabasePath(const DataFolder& folder, const QString& companyName)
{
    return folder.configFolder() + companyName + QStringLiteral(".db");
}

QString DataStore::referenceDatabasePath() const
{
    return m_folder.configFolder() + QStringLiteral("Report.db");
}

std::unique_ptr<Database> DataStore::openTemplateDatabase(const QString& path)
{
    // Written from the carried seed, like the program's other shipped files:
    // its Config folder comes with it.
    if (!QFileInfo::exists(path))
        QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = Database::openSqlite(path);
    SchemaManager::ensure(*db, SchemaManager::Kind::Templates);
    return db;
}

std::unique_ptr<Database> DataStore::openReferenceDatabase() const
{
    auto db = openTemplateDatabase(referenceDatabasePath());
    shipReferenceRows(*db);
    return db;
}

} // namespace qm
