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
#include <QHash>
#include <QProcess>
#include <QSet>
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
// replaced, as a backup: a complete copy of its own, written under a
// temporary name first, so it never changes with the live data (as a second
// link to the same file would) and is never found half written.
bool keepAsBackup(const QString& file, const QString& backup, QString* error)
{
    const QString part = backup + QStringLiteral(".part");
    QFile::remove(part);
    QFile source(file);
    if (!source.copy(part)) {
        if (error)
            *error = source.errorString();
        QFile::remove(part);
        return false;
    }
    if (!replaceFile(part, backup, error)) {
        QFile::remove(part);
        return false;
    }
    return true;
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

// What of an archive a restore takes: the entries of its table of contents
// that belong to the program's own tables, sequences and indexes (named by
// the database as the program made it), and the citext extension. The rest
// (functions, triggers, views, rules, policies, tables of its own) is left
// out and named.
struct ArchiveSelection {
    QByteArray list; // for pg_restore --use-list
    QStringList leftOut;
};

ArchiveSelection selectArchiveEntries(const QByteArray& contents, Database& db)
{
    QSet<QString> tables, sequences, indexes;
    QSqlQuery q = db.query(QStringLiteral("SELECT lower(relname), relkind FROM pg_class "
                                          "WHERE relnamespace = 'public'::regnamespace AND relkind IN ('r', 'S', 'i')"));
    while (q.next()) {
        const QString kind = q.value(1).toString();
        (kind == QLatin1String("r") ? tables : kind == QLatin1String("S") ? sequences : indexes).insert(q.value(0).toString());
    }
    // Longest first: "TABLE DATA" before "TABLE".
    static const QStringList types = {
        QStringLiteral("SEQUENCE OWNED BY"), QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("EVENT TRIGGER"),
        QStringLiteral("FK CONSTRAINT"),     QStringLiteral("SEQUENCE SET"),      QStringLiteral("TABLE DATA"),
        QStringLiteral("DEFAULT ACL"),       QStringLiteral("CONSTRAINT"),        QStringLiteral("EXTENSION"),
        QStringLiteral("SEQUENCE"),          QStringLiteral("DEFAULT"),           QStringLiteral("COMMENT"),
        QStringLiteral("SCHEMA"),            QStringLiteral("TABLE"),             QStringLiteral("INDEX"),
    };
    ArchiveSelection selection;
    for (const QByteArray& raw : contents.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // "215; 1259 16390 TABLE public xsfh postgres"
        const QString entry = line.section(QLatin1Char(';'), 1).trimmed().section(QLatin1Char(' '), 2);
        // Grants are the server's business, never restored.
        if (entry.startsWith(QLatin1String("ACL ")) || entry.startsWith(QLatin1String("DEFAULT ACL ")))
            continue;
        QString type;
        for (const QString& t : types)
            if (entry.startsWith(t + QLatin1Char(' '))) {
                type = t;
                break;
            }
        const QStringList words = entry.mid(type.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString schema = words.value(0);
        const QString name = words.value(1).toLower();
        bool keep = false;
        if (type == QLatin1String("EXTENSION"))
            keep = name == QLatin1String("citext") || name == QLatin1String("plpgsql");
        else if (type == QLatin1String("COMMENT"))
            keep = entry.contains(QLatin1String("EXTENSION citext")) || entry.contains(QLatin1String("EXTENSION plpgsql"))
                || entry.contains(QLatin1String("SCHEMA public"));
        else if (type == QLatin1String("SCHEMA"))
            keep = name == QLatin1String("public") || words.value(1) == QLatin1String("public");
        else if (schema != QLatin1String("public"))
            keep = false;
        else if (type == QLatin1String("TABLE") || type == QLatin1String("TABLE DATA") || type == QLatin1String("DEFAULT")
                 || type == QLatin1String("CONSTRAINT") || type == QLatin1String("FK CONSTRAINT"))
            keep = tables.contains(name);
        else if (type.startsWith(QLatin1String("SEQUENCE")))
            keep = sequences.contains(name);
        else if (type == QLatin1String("INDEX"))
            keep = indexes.contains(name);
        if (keep)
            selection.list += raw + '\n';
        else
            selection.leftOut << entry.section(QLatin1Char(' '), 0, -2); // without the owner
    }
    return selection;
}

// Code the program never makes, found in its schema after an archive was
// read (an archive written by hand can hide it in a table's definition): it
// is removed, and named.
QStringList dropForeignCode(Database& db)
{
    QStringList dropped;
    QStringList statements;
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT 'DROP TRIGGER IF EXISTS ' || quote_ident(t.tgname) || ' ON public.' || quote_ident(c.relname), "
        "'TRIGGER ' || t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
        "WHERE NOT t.tgisinternal AND c.relnamespace = 'public'::regnamespace "
        "UNION ALL SELECT 'DROP RULE IF EXISTS ' || quote_ident(rulename) || ' ON public.' || quote_ident(tablename), "
        "'RULE ' || rulename FROM pg_rules WHERE schemaname = 'public' "
        "UNION ALL SELECT 'DROP POLICY IF EXISTS ' || quote_ident(policyname) || ' ON public.' || quote_ident(tablename), "
        "'POLICY ' || policyname FROM pg_policies WHERE schemaname = 'public' "
        "UNION ALL SELECT 'DROP VIEW IF EXISTS public.' || quote_ident(viewname) || ' CASCADE', 'VIEW ' || viewname "
        "FROM pg_views WHERE schemaname = 'public' "
        "UNION ALL SELECT 'DROP ROUTINE IF EXISTS ' || p.oid::regprocedure::text || ' CASCADE', 'FUNCTION ' || p.proname "
        "FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace "
        "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = p.oid AND d.deptype = 'e')"));
    while (q.next()) {
        statements << q.value(0).toString();
        dropped << q.value(1).toString();
    }
    if (statements.isEmpty())
        return dropped;
    Transaction tx(db);
    for (const QString& statement : statements)
        db.exec(statement);
    tx.commit();
    return dropped;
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

// The schema objects of a database: "table:client" → its name as written.
QHash<QString, QString> schemaObjects(Database& db, const QString& schema)
{
    QHash<QString, QString> objects;
    QSqlQuery q = db.query(QStringLiteral("SELECT type, name FROM %1.sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
                               .arg(schema));
    while (q.next())
        objects.insert(q.value(0).toString() + QLatin1Char(':') + q.value(1).toString().toLower(), q.value(1).toString());
    return objects;
}

QString quotedName(Database& db, const QString& name)
{
    return db.handle().driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

QStringList columnsOf(Database& db, const QString& schema, const QString& table)
{
    QStringList columns;
    QSqlQuery q = db.query(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quotedName(db, table)));
    while (q.next())
        columns << q.value(1).toString();
    return columns;
}

QString kindName(const QString& type)
{
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    return QStringLiteral("数据表");
}

// A new database built by this program at the backup's version, holding the
// rows of the program's tables read from the backup, then brought up to this
// version. Nothing else of the backup comes along: its triggers, views,
// indexes and tables of its own are named in `leftOut`, never run. Reading
// every row is the check that the backup is whole.
void rebuildFromBackup(const QString& backup, const QString& target, int version, QStringList& leftOut)
{
    std::unique_ptr<Database> db = Database::openSqlite(target);
    SchemaManager::ensure(*db, SchemaManager::Kind::Main, QDate::currentDate(), version);
    // What the backup's schema says runs nowhere: not its views, not its triggers.
    db->exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
    db->exec(QStringLiteral("ATTACH DATABASE ? AS backup"), {backup});
    const QHash<QString, QString> ours = schemaObjects(*db, QStringLiteral("main"));
    const QHash<QString, QString> theirs = schemaObjects(*db, QStringLiteral("backup"));
    {
        Transaction tx(*db);
        for (auto it = ours.cbegin(); it != ours.cend(); ++it) {
            if (!it.key().startsWith(QLatin1String("table:")) || !theirs.contains(it.key()))
                continue; // a table the backup does not have keeps what a new database ships
            const QString table = it.value();
            const QStringList backupColumns = columnsOf(*db, QStringLiteral("backup"), table);
            const QStringList ourColumns = columnsOf(*db, QStringLiteral("main"), table);
            QStringList columns;
            for (const QString& c : ourColumns)
                if (backupColumns.contains(c, Qt::CaseInsensitive))
                    columns << quotedName(*db, c);
            for (const QString& c : backupColumns)
                if (!ourColumns.contains(c, Qt::CaseInsensitive))
                    leftOut << QStringLiteral("数据列 %1.%2").arg(table, c);
            db->exec(QStringLiteral("DELETE FROM main.%1").arg(quotedName(*db, table)));
            if (columns.isEmpty())
                continue;
            db->exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM backup.%1")
                         .arg(quotedName(*db, table), columns.join(QLatin1Char(','))));
        }
        tx.commit();
    }
    db->exec(QStringLiteral("DETACH DATABASE backup"));
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        if (!ours.contains(it.key()))
            leftOut << kindName(it.key().section(QLatin1Char(':'), 0, 0)) + QLatin1Char(' ') + it.value();
    leftOut.sort();
    SchemaManager::ensure(*db, SchemaManager::Kind::Main);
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
    const QString source = target + QStringLiteral(".restoring-source");
    const auto dropIncoming = [&] {
        for (const QString& name : {incoming, source})
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(name + QLatin1String(suffix));
    };
    dropIncoming();
    // The backup is read from a copy of its own, never opened where it lies.
    if (!QFile::copy(file, source))
        return failed(QStringLiteral("数据库恢复失败！"), QStringLiteral("不能把备份文件复制到“%1”").arg(source));
    QFile(source).setPermissions(QFile(source).permissions() | QFileDevice::WriteOwner);
    killedHereInTests("copied");

    MaintenanceOutcome outcome;
    QStringList leftOut;
    try {
        BackupCheck check;
        try {
            std::unique_ptr<Database> db = Database::openSqlite(source);
            db->exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
            for (const QString& table : BackupRequiredTables())
                if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? "
                                              "COLLATE NOCASE"),
                               {table})
                        .toInt()
                    != 1) {
                    check.refusal = QStringLiteral("“%1”不是本程序的备份文件。").arg(file);
                    break;
                }
            if (check.refusal.isEmpty())
                check.schemaVersion = SchemaManager::version(*db);
        } catch (const DbError&) {
            check.refusal = QStringLiteral("“%1”不是本程序的备份文件，或备份文件已损坏。").arg(file);
        }
        judgeVersion(check);
        if (!check.usable) {
            dropIncoming();
            return failed(check.refusal);
        }
        try {
            rebuildFromBackup(source, incoming, check.schemaVersion, leftOut);
        } catch (const DbError& e) {
            dropIncoming();
            return failed(QStringLiteral("备份文件“%1”已损坏，不能恢复。").arg(file), e.message());
        }
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(source + QLatin1String(suffix));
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
    if (!leftOut.isEmpty())
        outcome.detail = QStringLiteral("备份文件中的以下内容不属于本程序的数据，没有恢复：") + leftOut.join(QStringLiteral("、"));
    return outcome;
}

MaintenanceOutcome BackupRestore::restoreServer(const ServerAddress& server, const QString& file)
{
    MaintenanceOutcome outcome;
    const ToolRun listed = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, 120 * 1000);
    if (!listed.found)
        return failed(missingTool(QStringLiteral("pg_restore")));
    if (listed.exitCode != 0)
        return failed(QStringLiteral("“%1”不是本程序的备份文件，或备份文件已损坏。").arg(file), listed.errors);
    ArchiveSelection selection;
    try {
        std::unique_ptr<Database> db = Database::openPostgres(server);
        selection = selectArchiveEntries(listed.output, *db);
    } catch (const DbError& e) {
        return failed(QStringLiteral("数据库恢复失败！"), e.message());
    }
    QTemporaryDir scratch;
    QFile list(scratch.filePath(QStringLiteral("entries.list")));
    if (!scratch.isValid() || !list.open(QIODevice::WriteOnly) || list.write(selection.list) != selection.list.size())
        return failed(QStringLiteral("数据库恢复失败！"), list.errorString());
    list.close();

    outcome.safetyBackup = safetyBackupPath();
    const MaintenanceOutcome saved = dumpServer(server, outcome.safetyBackup);
    if (!saved.done)
        return failed(QStringLiteral("数据库恢复失败！不能先备份当前数据。"), saved.message + QLatin1Char(' ') + saved.detail);
    // One transaction: a failure anywhere leaves the data as it was.
    const ToolRun run = runTool(QStringLiteral("pg_restore"),
                                {QStringLiteral("--single-transaction"), QStringLiteral("--clean"),
                                 QStringLiteral("--if-exists"), QStringLiteral("--no-owner"), QStringLiteral("--no-acl"),
                                 QStringLiteral("--exit-on-error"), QStringLiteral("--use-list"), list.fileName(),
                                 QStringLiteral("--dbname"), connectionString(server), file});
    if (run.exitCode != 0)
        return failed(QStringLiteral("数据库恢复失败！"), run.errors);
    try {
        std::unique_ptr<Database> db = Database::openPostgres(server);
        selection.leftOut += dropForeignCode(*db);
        SchemaManager::ensure(*db, SchemaManager::Kind::Main);
    } catch (const DbError& e) {
        return failed(QStringLiteral("数据库已恢复，但升级到本程序的数据版本失败。"), e.message());
    }
    outcome.done = true;
    outcome.message = QStringLiteral("数据库恢复成功！");
    selection.leftOut.removeDuplicates();
    if (!selection.leftOut.isEmpty())
        outcome.detail = QStringLiteral("备份文件中的以下内容不属于本程序的数据，没有恢复：") + selection.leftOut.join(QStringLiteral("、"));
    return outcome;
}

QStringList RemoveLeftovers(const DataFolder& folder)
{
    QStringList removed;
    // Another program of the folder may be writing one of them right now.
    if (!RunningSeats(folder).isEmpty())
        return removed;
    const auto leftover = [](const QString& name) {
        return name.endsWith(QLatin1String(".part")) || name.endsWith(QLatin1String(".part-journal"))
            || name.contains(QLatin1String(".restoring"));
    };
    for (const QString& path : {folder.root(), folder.backupFolder()}) {
        const QDir dir(path);
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden))
            if (leftover(file.fileName()) && QFile::remove(file.absoluteFilePath()))
                removed << file.absoluteFilePath();
    }
    return removed;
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
