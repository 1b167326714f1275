#include "maintenance/Backup.h"

#include "maintenance/SeatLock.h"
#include "store/ConnectionSettings.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "store/SchemaManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <system_error>

namespace qm {

namespace {

const QByteArray kSqliteHeader("SQLite format 3\0", 16);

// Replaces `target` by `source` in one step (same file system).
bool replaceFile(const QString& source, const QString& target, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(source).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec && error)
        *error = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

// Tests kill a restore at one of its steps ($QUILLMARK_TEST_KILL_RESTORE_AT
// names it) to see what a restore cut short leaves behind.
void killedHereInTests(const char* step)
{
    static const QByteArray at = qgetenv("QUILLMARK_TEST_KILL_RESTORE_AT");
    if (!at.isEmpty() && at == step)
        std::raise(SIGKILL);
}

// Keeps a database file that nothing has open, and that is about to be
// replaced, under a second name: a second link to the same file costs
// nothing, a copy is made where the backup folder is on another disk.
bool keepAsBackup(const QString& file, const QString& backup, QString* error)
{
    std::error_code ec;
    std::filesystem::create_hard_link(QFile::encodeName(file).toStdString(), QFile::encodeName(backup).toStdString(), ec);
    if (!ec)
        return true;
    QFile source(file);
    if (source.copy(backup))
        return true;
    if (error)
        *error = source.errorString();
    return false;
}

// A copy of an open SQLite database through the engine's online backup:
// every page in one step, so the copy is the database as of one moment
// (what the write-ahead log holds included), while writers go on.
void copyOnline(Database& db, const QString& target)
{
    const QVariant handle = db.handle().driver()->handle();
    sqlite3* source = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                          ? *static_cast<sqlite3* const*>(handle.constData())
                          : nullptr;
    if (!source)
        throw DbError(QStringLiteral("不能读取数据库“%1”").arg(db.location()));
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup) {
            // Another seat's write may hold the file a moment.
            for (int tries = 0; (rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED; ++tries) {
                if (tries == 300)
                    break;
                sqlite3_sleep(100);
            }
            sqlite3_backup_finish(backup);
        }
        if (rc != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(copy));
    } else {
        error = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QStringLiteral("out of memory");
    }
    sqlite3_close(copy);
    if (!error.isEmpty())
        throw DbError(error);
}

MaintenanceOutcome failed(const QString& message, const QString& detail = {})
{
    MaintenanceOutcome outcome;
    outcome.message = message;
    outcome.detail = detail;
    return outcome;
}

// ---- PostgreSQL: the server's own tools, run without a shell

QString quotedValue(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString connectionString(const ServerAddress& server)
{
    QStringList parts;
    if (!server.host.isEmpty())
        parts << QStringLiteral("host=") + quotedValue(server.host);
    parts << QStringLiteral("port=%1").arg(server.port);
    if (!server.database.isEmpty())
        parts << QStringLiteral("dbname=") + quotedValue(server.database);
    if (!server.user.isEmpty())
        parts << QStringLiteral("user=") + quotedValue(server.user);
    if (!server.options.trimmed().isEmpty())
        parts << server.options.trimmed();
    return parts.join(QLatin1Char(' '));
}

struct ToolRun {
    bool found = false;
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

ToolRun runTool(const QString& name, const QStringList& args, int timeoutMs = 3600 * 1000)
{
    ToolRun run;
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return run;
    run.found = true;
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted()) {
        run.errors = process.errorString();
        return run;
    }
    process.closeWriteChannel();
    process.waitForFinished(timeoutMs);
    run.output = process.readAllStandardOutput();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString missingTool(const QString& name)
{
    return QStringLiteral("找不到 PostgreSQL 的 %1 程序，请安装 PostgreSQL 客户端（postgresql-client）后再试。").arg(name);
}

MaintenanceOutcome dumpServer(const ServerAddress& server, const QString& file)
{
    const QString part = file + QStringLiteral(".part");
    const ToolRun run = runTool(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                                                            QStringLiteral("--file"),
                                                            part, QStringLiteral("--dbname"), connectionString(server)});
    if (!run.found)
        return failed(missingTool(QStringLiteral("pg_dump")));
    QString error;
    if (run.exitCode != 0 || !replaceFile(part, file, &error)) {
        QFile::remove(part);
        return failed(QStringLiteral("数据库备份失败！"), run.exitCode != 0 ? run.errors : error);
    }
    return {true, QStringLiteral("数据库备份成功！"), {}, {}};
}

BackupCheck checkArchive(const QString& file)
{
    BackupCheck check;
    const ToolRun list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, 120 * 1000);
    if (!list.found) {
        check.refusal = missingTool(QStringLiteral("pg_restore"));
        return check;
    }
    if (list.exitCode != 0) {
        check.refusal = QStringLiteral("“%1”不是本程序的备份文件，或备份文件已损坏。").arg(file);
        return check;
    }
    const QString contents = QString::fromUtf8(list.output).toLower();
    for (const QString& table : BackupRequiredTables())
        if (!contents.contains(QStringLiteral(" table data public ") + table.toLower() + QLatin1Char(' '))) {
            check.refusal = QStringLiteral("“%1”不是本程序的备份文件。").arg(file);
            return check;
        }
    // The version row, as the archive holds it.
    const ToolRun data = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--table=schemaversion"),
                                                                QStringLiteral("--file=-"), file},
                                 120 * 1000);
    bool inCopy = false;
    for (const QByteArray& line : data.output.split('\n')) {
        if (line.startsWith("COPY ")) {
            inCopy = true;
        } else if (inCopy && line != "\\.") {
            check.schemaVersion = std::max(check.schemaVersion, line.trimmed().toInt());
        } else {
            inCopy = false;
        }
    }
    return check;
}

// ---- SQLite

// Reads a copy of an SQLite backup: whole, this program's, not newer.
BackupCheck checkSqliteCopy(const QString& copy, const QString& shownName)
{
    BackupCheck check;
    try {
        std::unique_ptr<Database> db = Database::openSqlite(copy);
        const QString integrity = db->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QLatin1String("ok")) {
            check.refusal = QStringLiteral("备份文件“%1”已损坏，不能恢复。").arg(shownName);
            return check;
        }
        for (const QString& table : BackupRequiredTables())
            if (!db->tableExists(table)) {
                check.refusal = QStringLiteral("“%1”不是本程序的备份文件。").arg(shownName);
                return check;
            }
        check.schemaVersion = SchemaManager::version(*db);
    } catch (const DbError&) {
        check.refusal = QStringLiteral("“%1”不是本程序的备份文件，或备份文件已损坏。").arg(shownName);
    }
    return check;
}

void judgeVersion(BackupCheck& check)
{
    if (!check.refusal.isEmpty())
        return;
    const int latest = SchemaManager::latestVersion(SchemaManager::Kind::Main);
    if (check.schemaVersion < 1)
        check.refusal = QStringLiteral("备份文件中没有本程序的数据版本，不能恢复。");
    else if (check.schemaVersion > latest)
        check.refusal = QStringLiteral("备份文件来自更新版本的程序（数据版本 %1，本程序为 %2），请先升级本程序。")
                            .arg(check.schemaVersion)
                            .arg(latest);
    check.usable = check.refusal.isEmpty();
}

} // namespace

QString BackupFileName(const QDateTime& when)
{
    return QStringLiteral("Sys_") + when.toString(QStringLiteral("yyyyMMdd")) + QString::number(when.time().hour())
        + when.toString(QStringLiteral("mmss")) + QStringLiteral(".dat");
}

const QStringList& BackupRequiredTables()
{
    static const QStringList tables = {QStringLiteral("SchemaVersion"), QStringLiteral("Xsfh"),
                                       QStringLiteral("Xsfh_Content"), QStringLiteral("Employee"),
                                       QStringLiteral("DataBaseInfo")};
    return tables;
}

MaintenanceOutcome BackUpDatabase(DataStore& store, const QString& file)
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return failed(QStringLiteral("数据库备份失败！"), QStringLiteral("不能建立文件夹“%1”").arg(QFileInfo(file).absolutePath()));
    if (store.engine() == Engine::PostgreSQL)
        return dumpServer(store.connectionSettings().server, file);
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    try {
        copyOnline(store.main(), part);
    } catch (const DbError& e) {
        QFile::remove(part);
        return failed(QStringLiteral("数据库备份失败！"), e.message());
    }
    QString error;
    if (!replaceFile(part, file, &error)) {
        QFile::remove(part);
        return failed(QStringLiteral("数据库备份失败！"), error);
    }
    return {true, QStringLiteral("数据库备份成功！"), {}, {}};
}

QString BackupRestore::fileRefusal(const QString& file) const
{
    if (!QFileInfo(file).isFile())
        return QStringLiteral("文件不存在，请选择正确的备份文件！");
    if (m_settings.engine == Engine::SQLite) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly) || in.read(16) != kSqliteHeader)
            return QStringLiteral("“%1”不是本程序的备份文件。").arg(file);
    }
    return {};
}

BackupRestore::BackupRestore(const DataFolder& folder)
    : BackupRestore(folder, ConnectionSettings::forFolder(folder))
{
}

BackupRestore::BackupRestore(const DataFolder& folder, const ConnectionSettings& settings)
    : m_folder(folder), m_settings(settings)
{
}

BackupCheck BackupRestore::check(const QString& file) const
{
    BackupCheck check;
    check.refusal = fileRefusal(file);
    if (!check.refusal.isEmpty())
        return check;
    if (m_settings.engine == Engine::PostgreSQL) {
        check = checkArchive(file);
    } else {
        // The file itself is never opened by the engine: a copy is checked.
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("check.db"));
        if (!QFile::copy(file, copy)) {
            check.refusal = QStringLiteral("不能读取备份文件“%1”。").arg(file);
            return check;
        }
        check = checkSqliteCopy(copy, file);
    }
    judgeVersion(check);
    return check;
}

MaintenanceOutcome BackupRestore::restore(const QString& file)
{
    const QString busy = OtherSeatsRefusal(OtherSeats(m_folder, m_settings), QStringLiteral("恢复数据"));
    if (!busy.isEmpty())
        return failed(busy);
    if (m_settings.engine == Engine::SQLite) {
        // The copy that will replace the data is the one checked.
        const QString refused = fileRefusal(file);
        return refused.isEmpty() ? restoreFile(file) : failed(refused);
    }
    const BackupCheck checked = check(file);
    if (!checked.usable)
        return failed(checked.refusal);
    return restoreServer(m_settings.server, file);
}

QString BackupRestore::safetyBackupPath() const
{
    QDir().mkpath(m_folder.backupFolder());
    const QDir dir(m_folder.backupFolder());
    const QString base = BackupFileName(QDateTime::currentDateTime());
    QString path = dir.filePath(base);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QString(base).replace(QStringLiteral(".dat"), QStringLiteral("-%1.dat").arg(n)));
    return path;
}

MaintenanceOutcome BackupRestore::restoreFile(const QString& file)
{
    const QString target = m_folder.salesDb();
    const QString incoming = target + QStringLiteral(".restoring");
    const auto dropIncoming = [&] {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(incoming + QLatin1String(suffix));
    };
    dropIncoming();
    if (!QFile::copy(file, incoming))
        return failed(QStringLiteral("数据库恢复失败！"), QStringLiteral("不能把备份文件复制到“%1”").arg(incoming));
    QFile(incoming).setPermissions(QFile(incoming).permissions() | QFileDevice::WriteOwner);
    killedHereInTests("copied");

    MaintenanceOutcome outcome;
    try {
        // The copy that will replace the data is checked and brought up to
        // this version before anything is replaced.
        {
            BackupCheck check = checkSqliteCopy(incoming, file);
            judgeVersion(check);
            if (!check.usable) {
                dropIncoming();
                return failed(check.refusal);
            }
            std::unique_ptr<Database> db = Database::openSqlite(incoming);
            SchemaManager::ensure(*db, SchemaManager::Kind::Main);
        }
        killedHereInTests("checked");
        // Opened and closed once: what a program that died left in the
        // write-ahead log goes into the file, and the engine removes the log
        // when its last connection closes.
        if (QFileInfo::exists(target))
            Database::openSqlite(target).reset();
    } catch (const DbError& e) {
        dropIncoming();
        return failed(QStringLiteral("数据库恢复失败！"), e.message());
    }
    // A log still there belongs to a program that has the database open.
    if (QFileInfo::exists(target + QStringLiteral("-wal"))) {
        dropIncoming();
        return failed(QStringLiteral("数据库正在被其他程序使用，请先退出它们再恢复数据。"));
    }
    // The data it replaces stays as a backup, so the restore can be undone.
    if (QFileInfo::exists(target)) {
        outcome.safetyBackup = safetyBackupPath();
        QString error;
        if (!keepAsBackup(target, outcome.safetyBackup, &error)) {
            dropIncoming();
            return failed(QStringLiteral("数据库恢复失败！不能先备份当前数据。"), error);
        }
    }
    killedHereInTests("saved");
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    killedHereInTests("before-rename");
    QString error;
    if (!replaceFile(incoming, target, &error)) {
        dropIncoming();
        if (!outcome.safetyBackup.isEmpty())
            QFile::remove(outcome.safetyBackup);
        return failed(QStringLiteral("数据库恢复失败！"), error);
    }
    killedHereInTests("renamed");
    outcome.done = true;
    outcome.message = QStringLiteral("数据库恢复成功！");
    return outcome;
}

MaintenanceOutcome BackupRestore::restoreServer(const ServerAddress& server, const QString& file)
{
    MaintenanceOutcome outcome;
    outcome.safetyBackup = safetyBackupPath();
    const MaintenanceOutcome saved = dumpServer(server, outcome.safetyBackup);
    if (!saved.done)
        return failed(QStringLiteral("数据库恢复失败！不能先备份当前数据。"), saved.message + QLatin1Char(' ') + saved.detail);
    // One transaction: a failure anywhere leaves the data as it was.
    const ToolRun run = runTool(QStringLiteral("pg_restore"),
                                {QStringLiteral("--single-transaction"), QStringLiteral("--clean"),
                                 QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                                 QStringLiteral("--exit-on-error"), QStringLiteral("--dbname"),
                                 connectionString(server), file});
    if (!run.found)
        return failed(missingTool(QStringLiteral("pg_restore")));
    if (run.exitCode != 0)
        return failed(QStringLiteral("数据库恢复失败！"), run.errors);
    try {
        std::unique_ptr<Database> db = Database::openPostgres(server);
        SchemaManager::ensure(*db, SchemaManager::Kind::Main);
    } catch (const DbError& e) {
        return failed(QStringLiteral("数据库已恢复，但升级到本程序的数据版本失败。"), e.message());
    }
    outcome.done = true;
    outcome.message = QStringLiteral("数据库恢复成功！");
    return outcome;
}

QStringList OtherSeats(const DataFolder& folder, const ConnectionSettings& settings)
{
    QStringList seats = RunningSeats(folder);
    if (settings.engine == Engine::PostgreSQL)
        seats << OtherServerSessions(settings.server);
    seats.removeDuplicates();
    return seats;
}

QString OtherSeatsRefusal(const QStringList& seats, const QString& operation)
{
    if (seats.isEmpty())
        return {};
    return QStringLiteral("数据库正在被其他电脑或程序使用（%1），请先退出它们再%2。")
        .arg(seats.join(QStringLiteral("、")), operation);
}

QStringList OtherServerSessions(const ServerAddress& server)
{
    QStringList sessions;
    std::unique_ptr<Database> db = Database::openPostgres(server);
    QSqlQuery q = db->query(
        QStringLiteral("SELECT COALESCE(client_hostname, host(client_addr), '本机'), application_name FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid() AND backend_type = 'client backend' "
        "AND application_name <> ?"),
        {Database::sessionTag()});
    while (q.next())
        sessions << q.value(0).toString();
    sessions.removeDuplicates();
    return sessions;
}

} // namespace qm
