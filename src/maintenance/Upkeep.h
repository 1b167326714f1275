#pragma once

#include "maintenance/Backup.h"

#include <QDate>
#include <QString>

#include <optional>

namespace qm {

class Database;
class DataStore;

// What the program does with its data when it closes (and the backup
// folder), read from the settings.
struct UpkeepSettings {
    bool backupAtExit = false;  // 1027
    bool purgeAtExit = false;   // 1028
    int purgeAfterDays = 30;    // 1029
    QString backupFolder;       // 1030; blank for the data folder's Backup
    bool compactAtExit = false; // 1156
    int compactAboveMb = 50;    // 1157

    static UpkeepSettings load(Database& db);
};

// The other programs using this store's data (see OtherSeats in Backup.h),
// and the refusal of an operation while there are some.
QStringList OtherSeats(DataStore& store);
QString OtherSeatsRefusal(DataStore& store, const QString& operation);

// Rewrites the databases to reclaim their free space: VACUUM on SQLite (the
// main database and the send log), VACUUM ANALYZE on PostgreSQL.
MaintenanceOutcome CompactDatabases(DataStore& store);
// The same, refused while other programs use the data.
MaintenanceOutcome CompactDatabasesAlone(DataStore& store);

// Deletes every file of `folder` whose age in whole days (from when it was
// written to today's midnight) reaches `days`; the number deleted.
int PurgeOldBackups(const QString& folder, int days, const QDate& today = QDate::currentDate());

// The backup folder the settings name, when it exists; otherwise the data
// folder's Backup (made when missing), which the settings then keep.
QString BackupFolderFor(DataStore& store, const UpkeepSettings& settings);

// The work at close, in its order: compaction when the main database is
// larger than the limit (its failure ignored), the purge of old backups,
// the backup; the backup's outcome when one was taken.
std::optional<MaintenanceOutcome> RunExitUpkeep(DataStore& store);

// Deleting business data ("系统初始化"). Users, rights, settings, numbering,
// company data, templates and the send log are never touched.
enum class InitialiseScope {
    Notes,             // every delivery note
    NotesAndMasterData, // notes, products, customers, categories, pick lists, log, quotations
    NotesOfPeriod,     // the notes dated from..to (both days whole)
};

// Takes a backup first (into the backup folder, its name saying why) and
// runs every statement of the scope in one transaction: all or nothing.
// The outcome names the backup.
MaintenanceOutcome InitialiseData(DataStore& store, InitialiseScope scope, const QDate& from = {},
                                  const QDate& to = {});

} // namespace qm
