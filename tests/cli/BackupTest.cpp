// Backups and restores through quillmark-cli, on both engines: a round trip
// that can be undone, files that are refused with the data untouched, a
// backup taken while another process saves notes.
#include "store/SchemaManager.h"
#include "support/CliRunner.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

using namespace qm;

namespace {

class BackupTest : public test::EngineTest {
protected:
    test::CliResult cli(QStringList args)
    {
        args.prepend(scratch->dataFolder());
        args.prepend("--data-dir");
        return test::RunCli(QStringLiteral(QUILLMARK_CLI), args, scratch->serverSpec());
    }
    QString addNote(const QString& client)
    {
        QStringList args{"--data-dir", scratch->dataFolder(), "note", "add"};
        const test::CliResult r =
            test::RunCli(QStringLiteral(QUILLMARK_CLI), args, scratch->serverSpec(),
                         QStringLiteral(R"({"clientname":"%1","lines":[{"itemname":"螺丝","countt":2,"price":3}]})")
                             .arg(client)
                             .toUtf8());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.trimmed();
    }
    int notes() { return db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(); }
    // A restore needs the database to itself: this test's own connection goes first.
    test::CliResult restore(const QString& file)
    {
        db.reset();
        const test::CliResult r = cli({"restore", file, "--yes"});
        db = scratch->connect();
        return r;
    }
    QString backupFile(const QString& name) { return QDir(files.path()).filePath(name); }

    QTemporaryDir files;
};

TEST_P(BackupTest, RestoreBringsTheBackupBackAndCanBeUndone)
{
    addNote("甲公司");
    const QString file = backupFile("day1.dat");
    test::CliResult r = cli({"backup", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), file);
    const QString later = addNote("乙公司");
    ASSERT_EQ(notes(), 2);

    // While this test still has the database open the restore is refused.
    r = cli({"restore", file, "--yes"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("正在被其他"))) << r.err.toStdString();
    EXPECT_EQ(notes(), 2);

    r = restore(file);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("数据库恢复成功！")));
    EXPECT_EQ(notes(), 1);
    EXPECT_FALSE(db->scalar("SELECT code FROM Xsfh WHERE code = ?", {later}).isValid());

    // The data it replaced was kept: restoring that undoes the restore.
    const QString safety = r.out.section(QStringLiteral("恢复前的数据已备份为："), 1).trimmed();
    ASSERT_TRUE(QFile::exists(safety)) << r.out.toStdString();
    ASSERT_EQ(restore(safety).exitCode, 0);
    EXPECT_EQ(notes(), 2);
    EXPECT_TRUE(db->scalar("SELECT code FROM Xsfh WHERE code = ?", {later}).isValid());
    if (GetParam() == Engine::SQLite)
        EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    // Saving goes on as before.
    addNote("丙公司");
    EXPECT_EQ(notes(), 3);
}

TEST_P(BackupTest, FilesThatAreNoBackupOfThisProgramAreRefusedAndChangeNothing)
{
    addNote("甲公司");
    const QString good = backupFile("good.dat");
    ASSERT_EQ(cli({"backup", good}).exitCode, 0);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    auto write = [&](const QString& name, const QByteArray& content) {
        QFile out(backupFile(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return out.fileName();
    };
    QStringList refused = {backupFile("missing.dat"), write("text.dat", "这不是备份\n"),
                           write("truncated.dat", bytes.left(bytes.size() / 3)), write("empty.dat", {})};
    if (GetParam() == Engine::SQLite) {
        // Another program's database, and a backup from a newer version.
        const QString foreign = backupFile("foreign.dat");
        {
            std::unique_ptr<Database> other = Database::openSqlite(foreign);
            other->exec("CREATE TABLE Invoices (id INTEGER, total REAL)");
        }
        const QString newer = write("newer.dat", bytes);
        {
            std::unique_ptr<Database> copy = Database::openSqlite(newer);
            copy->exec("UPDATE SchemaVersion SET Version = ?",
                       {SchemaManager::latestVersion(SchemaManager::Kind::Main) + 1});
        }
        refused << foreign << newer;
    }
    addNote("乙公司");
    for (const QString& file : refused) {
        const test::CliResult r = restore(file);
        EXPECT_EQ(r.exitCode, 1) << file.toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << file.toStdString();
        EXPECT_EQ(notes(), 2) << file.toStdString();
    }
    if (GetParam() == Engine::SQLite)
        EXPECT_TRUE(restore(backupFile("newer.dat")).err.contains(QStringLiteral("更新版本")));
}

// A backup that carries code of its own (triggers, a view in place of a
// table, tables and indexes the program never made) brings back the
// program's rows and nothing else; what it left out is named. The data it
// replaced is kept as a copy of its own, not a second name of the live file.
TEST_P(BackupTest, APoisonedServerArchiveBringsBackOnlyTheProgramsData)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "a server archive";
    addNote("甲公司");
    // The code an archive may carry: a function, a trigger calling it, a view.
    db->exec("CREATE FUNCTION wipe() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN DELETE FROM xsfh_content; DELETE FROM xsfh; RETURN NULL; END $$");
    db->exec("CREATE TRIGGER wipe AFTER INSERT ON syslog FOR EACH STATEMENT EXECUTE FUNCTION wipe()");
    db->exec("CREATE VIEW clientview AS SELECT * FROM client");
    const QString file = backupFile("poisoned.dump");
    ASSERT_EQ(cli({"backup", file}).exitCode, 0);
    db->exec("DROP TRIGGER wipe ON syslog");
    db->exec("DROP FUNCTION wipe()");
    db->exec("DROP VIEW clientview");

    const test::CliResult r = restore(file);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* named : {"TRIGGER public syslog wipe", "FUNCTION public wipe()", "VIEW public clientview"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(named))) << named << "\n" << r.out.toStdString();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                         "WHERE NOT t.tgisinternal AND c.relnamespace = 'public'::regnamespace")
                  .toInt(),
              0);
    EXPECT_EQ(notes(), 1);
    const QString later = addNote("乙公司");
    EXPECT_EQ(notes(), 2);
    EXPECT_DOUBLE_EQ(db->scalar("SELECT Total FROM Xsfh WHERE code = ?", {later}).toDouble(), 6.0);
}

TEST_P(BackupTest, APoisonedBackupBringsBackOnlyTheProgramsData)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "an SQLite file";
    addNote("甲公司");
    const QString file = backupFile("poisoned.dat");
    ASSERT_EQ(cli({"backup", file}).exitCode, 0);
    {
        std::unique_ptr<Database> poisoned = Database::openSqlite(file);
        poisoned->exec("CREATE TRIGGER wipe AFTER INSERT ON SysLog BEGIN DELETE FROM Xsfh; DELETE FROM Xsfh_Content; END");
        poisoned->exec("CREATE TRIGGER cheap AFTER INSERT ON Xsfh BEGIN UPDATE Xsfh SET Total = 0.01; END");
        poisoned->exec("ALTER TABLE Client RENAME TO ClientOld");
        poisoned->exec("CREATE VIEW Client AS SELECT * FROM ClientOld WHERE 0");
        poisoned->exec("CREATE TABLE Extra (x INTEGER)");
        poisoned->exec("CREATE INDEX IX_Extra ON Extra (x)");
    }
    const test::CliResult r = restore(file);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* named : {"触发器 wipe", "触发器 cheap", "视图 Client", "数据表 Extra", "数据表 ClientOld", "索引 IX_Extra"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(named))) << named << "\n" << r.out.toStdString();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view')").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT type FROM sqlite_master WHERE name = 'Client'").toString(), QStringLiteral("table"));

    // Later work is stored as given.
    const QString later = addNote("乙公司");
    EXPECT_EQ(notes(), 2);
    EXPECT_DOUBLE_EQ(db->scalar("SELECT Total FROM Xsfh WHERE code = ?", {later}).toDouble(), 6.0);

    // The safety backup stays as it was while the data changes.
    const QString safety = r.out.section(QStringLiteral("恢复前的数据已备份为："), 1).trimmed();
    ASSERT_TRUE(QFile::exists(safety)) << r.out.toStdString();
    std::unique_ptr<Database> kept = Database::openSqlite(safety);
    EXPECT_EQ(kept->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 1);
}

// A backup taken while another process saves holds every note committed
// before it began, and is whole.
TEST_P(BackupTest, BackupWhileAnotherProcessSaves)
{
    addNote("甲公司");
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLMARK_DB", scratch->serverSpec());
    writer.setProcessEnvironment(env);
    writer.start(QStringLiteral(QM_NUMBERING_WORKER), {scratch->dataFolder(), "400", "seat"});
    ASSERT_TRUE(writer.waitForStarted());
    // Some of its notes are in before the backup starts.
    for (int i = 0; i < 200 && notes() < 20; ++i)
        QThread::msleep(20);
    const int before = notes();
    const QString file = backupFile("busy.dat");
    const test::CliResult r = cli({"backup", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(writer.waitForFinished(120000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    ASSERT_EQ(restore(file).exitCode, 0);
    EXPECT_GE(notes(), before);
    EXPECT_LE(notes(), 401);
    // Every note of the backup has its lines: nothing half-written.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh WHERE code NOT IN (SELECT mainform FROM Xsfh_Content)").toInt(), 0);
    if (GetParam() == Engine::SQLite)
        EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
}

QM_ON_BOTH_ENGINES(BackupTest);

} // namespace
