#include "maintenance/Upkeep.h"
#include "store/Settings.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qm;

namespace {

class UpkeepTest : public test::WindowTest {
protected:
    void addNote(const QString& code, const QDateTime& orderDate)
    {
        Database& db = store->main();
        db.exec("INSERT INTO Xsfh (code, clientname, orderdate, makedate) VALUES (?, '甲', ?, ?)",
                {code, orderDate, orderDate});
        db.exec("INSERT INTO Xsfh_Content (mainform, itemname, countt) VALUES (?, '螺丝', 1)", {code});
    }
    int count(const QString& table) { return store->main().scalar("SELECT COUNT(*) FROM " + table).toInt(); }
    QStringList backups() { return QDir(store->folder().backupFolder()).entryList(QDir::Files); }
};

TEST_P(UpkeepTest, InitialisationDeletesItsScopeAfterABackup)
{
    const QDate day(2026, 3, 10);
    const struct {
        InitialiseScope scope;
        int notesLeft;
        bool masterDataLeft;
    } cases[] = {
        {InitialiseScope::NotesOfPeriod, 1, true}, // 10 and 11 March, the 11th at 15:00 included
        {InitialiseScope::Notes, 0, true},
        {InitialiseScope::NotesAndMasterData, 0, false},
    };
    store->main().exec("INSERT INTO ItemCode (code, name) VALUES ('CP01', '螺丝')");
    store->main().exec("INSERT INTO Options (A_Type, A_Name) VALUES ('单位', '箱')");
    const int users = count("Employee");
    const int settings = count("DataBaseInfo");
    for (const auto& c : cases) {
        addNote("N1", QDateTime(day, QTime(0, 0)));
        addNote("N2", QDateTime(day.addDays(1), QTime(15, 0)));
        addNote("N3", QDateTime(day.addDays(2), QTime(8, 0)));
        const int before = backups().size();
        const MaintenanceOutcome out = InitialiseData(*store, c.scope, day, day.addDays(1));
        ASSERT_TRUE(out.done) << out.message.toStdString();
        EXPECT_EQ(out.message, QStringLiteral("数据删除完毕！"));
        EXPECT_EQ(count("Xsfh"), c.notesLeft);
        EXPECT_EQ(count("Xsfh_Content"), c.notesLeft);
        EXPECT_EQ(count("ItemCode") > 0, c.masterDataLeft);
        EXPECT_EQ(count("Options") > 0, c.masterDataLeft);
        EXPECT_EQ(count("Employee"), users);
        EXPECT_EQ(count("DataBaseInfo"), settings);
        // The data as it was is kept, under a name that says why.
        ASSERT_EQ(backups().size(), before + 1);
        EXPECT_TRUE(QFile::exists(out.safetyBackup));
        EXPECT_TRUE(out.safetyBackup.endsWith(QStringLiteral("_初始化前.dat")));
        store->main().exec("DELETE FROM Xsfh_Content");
        store->main().exec("DELETE FROM Xsfh");
        QDir(store->folder().backupFolder()).removeRecursively(); // names are by the second
    }
}

TEST_P(UpkeepTest, AFailingStatementChangesNothing)
{
    store->main().exec("INSERT INTO ItemCode (code, name) VALUES ('CP01', '螺丝')");
    addNote("N1", QDateTime::currentDateTime());
    Database& db = store->main();
    if (GetParam() == Engine::SQLite) {
        db.exec("CREATE TRIGGER keep_notes BEFORE DELETE ON Xsfh BEGIN SELECT RAISE(ABORT, 'kept'); END");
    } else {
        db.exec("CREATE FUNCTION keep_notes() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kept'; END $$ "
                "LANGUAGE plpgsql");
        db.exec("CREATE TRIGGER keep_notes BEFORE DELETE ON Xsfh FOR EACH ROW EXECUTE FUNCTION keep_notes()");
    }
    const MaintenanceOutcome out = InitialiseData(*store, InitialiseScope::NotesAndMasterData);
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("数据删除失败，原因：\r"))) << out.message.toStdString();
    EXPECT_EQ(count("ItemCode"), 1);
    EXPECT_EQ(count("Xsfh_Content"), 1);
    EXPECT_EQ(count("Xsfh"), 1);
}

TEST_P(UpkeepTest, BackupAtExitFindsItsFolderAndSaysWhereTheFileIs)
{
    Settings settings(store->main());
    settings.set(1027, "Y");
    settings.set(1030, "");
    const std::optional<MaintenanceOutcome> out = RunExitUpkeep(*store);
    ASSERT_TRUE(out && out->done) << (out ? out->detail.toStdString() : "none");
    EXPECT_EQ(settings.text(1030), store->folder().backupFolder());
    ASSERT_EQ(backups().size(), 1);
    EXPECT_TRUE(out->message.startsWith(QStringLiteral("备份数据成功！备份文件路径为：\r\n\r\n")));
    EXPECT_TRUE(out->message.endsWith(backups().first()));

    settings.set(1027, "N");
    EXPECT_FALSE(RunExitUpkeep(*store).has_value());
}

TEST(PurgeOldBackups, CountsWholeDaysToTodaysMidnight)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("Sys_1.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Made today (not at midnight): two days on it is one whole day old.
    const QDate today = QDate::currentDate();
    if (QTime::currentTime() < QTime(0, 0, 5))
        GTEST_SKIP() << "too close to midnight";
    EXPECT_EQ(PurgeOldBackups(dir.path(), 2, today.addDays(2)), 0);
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(PurgeOldBackups(dir.path(), 1, today.addDays(2)), 1);
    EXPECT_FALSE(file.exists());
}

QM_ON_BOTH_ENGINES(UpkeepTest);

} // namespace
