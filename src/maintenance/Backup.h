#pragma once

#include "store/ConnectionSettings.h"
#include "store/DataFolder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qm {

class DataStore;

// "Sys_" + yyyymmdd + the hour without a leading zero + mmss + ".dat":
// 3 January 2014 at 09:05:07 gives Sys_2014010390507.dat.
QString BackupFileName(const QDateTime& when);

// What became of a backup or a restore, with the message for the operator.
struct MaintenanceOutcome {
    bool done = false;
    QString message;
    QString detail;       // the engine's or the tool's own words, when it failed
    QString safetyBackup; // a restore: the copy of the data it replaced
};

// A consistent copy of the installation's main database, taken while the
// program runs: on SQLite through the engine's online backup (never a file
// copy that could miss what the write-ahead log holds), on PostgreSQL a
// pg_dump archive. Written under a temporary name and then renamed, so a failed
// backup leaves no half file and replaces nothing.
MaintenanceOutcome BackUpDatabase(DataStore& store, const QString& file);

// What a file offered for restoring is, read without changing anything.
struct BackupCheck {
    bool usable = false;
    QString refusal; // why it cannot be restored
    int schemaVersion = 0;
};

// Restoring a backup over an installation's main database. Nothing of this
// process may have the database open (close the store first). The file is
// checked first — one of this program's backups, whole, not from a newer
// version — and the current data is saved as a backup in the backup folder
// before it is replaced; a file that fails changes nothing. On SQLite the
// checked, migrated copy replaces the file in one rename; on PostgreSQL
// pg_restore runs in one transaction.
class BackupRestore {
public:
    // The data of `folder` on the engine `settings` name (by default the
    // folder's own: its Database.ini, $QUILLMARK_DB).
    explicit BackupRestore(const DataFolder& folder);
    BackupRestore(const DataFolder& folder, const ConnectionSettings& settings);

    BackupCheck check(const QString& file) const;
    MaintenanceOutcome restore(const QString& file);

private:
    // What can be told of a file without reading it through: it is there,
    // and on SQLite it starts as a database does. Empty when nothing.
    QString fileRefusal(const QString& file) const;
    QString safetyBackupPath() const;
    MaintenanceOutcome restoreFile(const QString& file);
    MaintenanceOutcome restoreServer(const ServerAddress& server, const QString& file);

    DataFolder m_folder;
    ConnectionSettings m_settings;
};

// The other sessions on the server's database, by the host they come from.
QStringList OtherServerSessions(const ServerAddress& server);
// The other programs using the data: marks in the data folder, and on
// PostgreSQL the server's other sessions. Restoring, initialising and
// compacting wait until there are none.
QStringList OtherSeats(const DataFolder& folder, const ConnectionSettings& settings);
// "…正在被其他电脑或程序使用（…）…" for an operation, or empty when there are none.
QString OtherSeatsRefusal(const QStringList& seats, const QString& operation);

// What a backup or a restore cut short left in the data folder or its
// backup folder (".part", ".part-journal", ".restoring…" files), removed
// when no other program of the folder runs. The files removed.
QStringList RemoveLeftovers(const DataFolder& folder);

// The tables a backup must hold to be one of this program's.
const QStringList& BackupRequiredTables();

} // namespace qm
