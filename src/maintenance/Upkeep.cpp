/*
 * Runs upkeep on a data store: compacting the databases, purging old backup files, the compaction
 * and backup done at program exit, and deleting data on request. Operations that must run alone
 * first ask OtherSeats and return a refusal outcome while other programs use the folder.
 * CompactDatabases and InitialiseData turn DbError into a MaintenanceOutcome with done false
 * instead of letting it reach their callers.
 */
#include "maintenance/Upkeep.h"

#include "store/Database.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "store/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace qm {

namespace {

bool isYes(const QString& value)
{
    // Only an exact "Y" turns an option on; "y", "-1" and an empty value do not.
    return value == QLatin1String("Y");
}

int numberOr(const QString& value, int fallback)
{
    bool ok = false;
    // Surrounding spaces are allowed, so " 45 " gives 45, while "" or "4.5" give the fallback.
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

UpkeepSettings UpkeepSettings::load(Database& db)
{
    const Settings settings(db);
    UpkeepSettings s;
    s.backupAtExit = isYes(settings.text(1027));
    s.purgeAtExit = isYes(settings.text(1028));
    // The fallback is the struct's own default, so a non-numeric stored value keeps that default.
    s.purgeAfterDays = numberOr(settings.text(1029), s.purgeAfterDays);
    // Whether the folder exists is not checked here; BackupFolderFor does that.
    s.backupFolder = settings.text(1030).trimmed();
    s.compactAtExit = isYes(settings.text(1156));
    s.compactAboveMb = numberOr(settings.text(1157), s.compactAboveMb);
    return s;
}

QStringList OtherSeats(DataStore& store)
{
    return OtherSeats(store.folder(), store.connectionSettings());
}

QString OtherSeatsRefusal(DataStore& store, const QString& operation)
{
    return OtherSeatsRefusal(OtherSeats(store), operation);
}

MaintenanceOutcome CompactDatabasesAlone(DataStore& store)
{
    const QString refused = OtherSeatsRefusal(store, QStringLiteral("压缩数据库"));
    // Nothing is compacted while other programs hold seats, and the refusal text becomes the
    // message.
    if (!refused.isEmpty())
        return {false, refused, {}, {}};
    return CompactDatabases(store);
}

MaintenanceOutcome CompactDatabases(DataStore& store)
{
    try {
        // On PostgreSQL only the main database is compacted; otherwise both the main and the
        // send-log databases are vacuumed, main first.
        if (store.engine() == Engine::PostgreSQL) {
            store.main().exec(QStringLiteral("VACUUM ANALYZE"));
        } else {
            store.main().exec(QStringLiteral("VACUUM"));
            store.sendLog().exec(QStringLiteral("VACUUM"));
        }
    } catch (const DbError& e) {
        // Only DbError becomes an outcome; any other exception passes to the caller.
        return {false, e.message(), {}, {}};
    }
    return {true, QStringLiteral("压缩数据库成功！"), {}, {}};
}

int PurgeOldBackups(const QString& folder, int days, const QDate& today)
{
    const QDateTime midnight(today, QTime(0, 0));
    int deleted = 0;
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        // When the file was made; where the file system keeps no birth time,
        // when it was last written, which for a backup is the same.
        QDateTime made = file.birthTime();
        if (!made.isValid())
            made = file.lastModified();
        // Age counts whole days back from the start of today. A file made 2 days and 14 hours
        // before today's midnight is 2 days old, and one made today is 0 after clamping. With days
        // set to 0, every file is removed.
        const qint64 age = std::max<qint64>(0, made.secsTo(midnight) / 86400);
        // Only files that are actually removed are counted, and subdirectories are never listed.
        if (age >= days && QFile::remove(file.absoluteFilePath()))
            ++deleted;
    }
    return deleted;
}

QString BackupFolderFor(DataStore& store, const UpkeepSettings& settings)
{
    // The configured folder is used only when it exists. Otherwise the store's default folder is
    // created and saved as setting 1030, so later calls find it.
    if (!settings.backupFolder.isEmpty() && QFileInfo(settings.backupFolder).isDir())
        return settings.backupFolder;
    const QString folder = store.folder().backupFolder();
    QDir().mkpath(folder);
    Settings(store.main()).set(1030, folder);
    return folder;
}

std::optional<MaintenanceOutcome> RunExitUpkeep(DataStore& store)
{
    const UpkeepSettings settings = UpkeepSettings::load(store.main());
    // Compaction at exit applies only to SQLite. The threshold is compared with the sales database
    // file in megabytes: 52,428,800 bytes is exactly 50, which is not above a threshold of 50.
    if (settings.compactAtExit && store.engine() == Engine::SQLite) {
        const double megabytes = double(QFileInfo(store.folder().salesDb()).size()) / 1024 / 1024;
        // A failure, or other programs still at work, do not keep the program open.
        if (megabytes > settings.compactAboveMb)
            CompactDatabasesAlone(store);
    }
    if (settings.purgeAtExit)
        PurgeOldBackups(store.folder().backupFolder(), settings.purgeAfterDays);
    if (!settings.backupAtExit)
        return std::nullopt;
    const QString file = QDir(BackupFolderFor(store, settings)).filePath(BackupFileName(QDateTime::currentDateTime()));
    MaintenanceOutcome outcome = BackUpDatabase(store, file);
    // On success the message is replaced with one that names the backup file.
    if (outcome.done)
        outcome.message = QStringLiteral("备份数据成功！备份文件路径为：\r\n\r\n") + file;
    return outcome;
}

MaintenanceOutcome InitialiseData(DataStore& store, InitialiseScope scope, const QDate& from, const QDate& to)
{
    const QString refused = OtherSeatsRefusal(store, QStringLiteral("删除数据"));
    if (!refused.isEmpty())
        return {false, refused, {}, {}};
    // First a copy of what is about to go, where the operator finds it.
    const QString backup = QDir(BackupFolderFor(store, UpkeepSettings::load(store.main())))
                               .filePath(BackupFileName(QDateTime::currentDateTime())
                                             .replace(QStringLiteral(".dat"), QStringLiteral("_初始化前.dat")));
    const MaintenanceOutcome saved = BackUpDatabase(store, backup);
    // If the backup fails, nothing is deleted, and the backup's detail is passed on.
    if (!saved.done)
        return {false, QStringLiteral("数据删除失败，原因：\r") + QStringLiteral("删除前不能备份数据。"), saved.detail, {}};

    Database& db = store.main();
    try {
        Transaction tx(db);
        switch (scope) {
        case InitialiseScope::NotesAndMasterData:
            for (const char* table : {"ItemCode", "Client", "tProductType", "Options", "SysLog", "tQuotation"})
                db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            // The wider scope also removes all notes by falling into the next case.
            [[fallthrough]];
        case InitialiseScope::Notes:
            // The lines go first, because the subquery finds them through Xsfh codes that the next
            // statement deletes.
            db.exec(QStringLiteral("DELETE FROM Xsfh_Content WHERE mainform IN (SELECT code FROM Xsfh)"));
            db.exec(QStringLiteral("DELETE FROM Xsfh"));
            break;
        case InitialiseScope::NotesOfPeriod: {
            // Both days whole, whatever time of day a note carries.
            const QVariantList period{QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))};
            db.exec(QStringLiteral("DELETE FROM Xsfh_Content WHERE mainform IN "
                                   "(SELECT code FROM Xsfh WHERE OrderDate >= ? AND OrderDate < ?)"),
                    period);
            db.exec(QStringLiteral("DELETE FROM Xsfh WHERE OrderDate >= ? AND OrderDate < ?"), period);
            break;
        }
        }
        tx.commit();
    } catch (const DbError& e) {
        // The backup path is returned with a failure too, because the copy has already been made.
        return {false, QStringLiteral("数据删除失败，原因：\r") + e.message(), {}, backup};
    }
    return {true, QStringLiteral("数据删除完毕！"), {}, backup};
}

} // namespace qm
