// A restore killed part-way leaves the old data or the new, whole, never a
// mixture: killed at each of its steps (SQLite) and at moments of a running
// restore (both engines).
#include "maintenance/Backup.h"
#include "maintenance/DemoData.h"
#include "support/CliRunner.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QSqlQuery>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <iostream>

using namespace qm;

namespace {

class RestoreInterruptTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Enough notes that a restore takes a while to copy and check.
        DemoDataOptions options;
        options.notes = 2000;
        DemoData::generate(*db, options);
        backup = QDir(files.path()).filePath("before.dat");
        {
            auto store = scratch->openStore();
            ASSERT_TRUE(BackUpDatabase(*store, backup).done);
        }
        newNotes = notes();
        // What the data becomes after the backup: some notes gone, one changed, one added.
        db->exec("DELETE FROM Xsfh_Content WHERE mainform IN (SELECT code FROM Xsfh WHERE sid % 7 = 0)");
        db->exec("DELETE FROM Xsfh WHERE sid % 7 = 0");
        db->exec("UPDATE Xsfh SET Total = Total + 1 WHERE sid = 1");
        db->exec("INSERT INTO Xsfh (code, clientname) VALUES ('XSD-AFTER', '新客户')");
        oldNotes = notes();
        ASSERT_NE(oldNotes, newNotes);
    }

    // Every note with its lines and amount, in one text to compare.
    QString notes()
    {
        QStringList rows;
        QSqlQuery q = db->query("SELECT h.code, h.Total, (SELECT COUNT(*) FROM Xsfh_Content c WHERE c.mainform = h.code) "
                                "FROM Xsfh h ORDER BY h.code");
        while (q.next())
            rows << q.value(0).toString() + ':' + q.value(1).toString() + ':' + q.value(2).toString();
        return rows.join('\n');
    }

    // Starts `quillmark-cli restore` on the backup; `killAt` names the step
    // at which it kills itself (none: it runs on until killed or done).
    std::unique_ptr<QProcess> startRestore(const QString& killAt = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLMARK_DB", scratch->serverSpec());
        env.remove("QUILLMARK_HOME");
        if (!killAt.isEmpty())
            env.insert("QUILLMARK_TEST_KILL_RESTORE_AT", killAt);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(QUILLMARK_CLI), {"--data-dir", scratch->dataFolder(), "restore", backup, "--yes"});
        p->waitForStarted();
        return p;
    }

    // The database afterwards: it opens, is whole, and holds one of the two.
    void expectOldOrNew(const QString& when, QString* which = nullptr)
    {
        db = scratch->connect();
        if (GetParam() == Engine::SQLite)
            EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok")) << when.toStdString();
        const QString now = notes();
        EXPECT_TRUE(now == oldNotes || now == newNotes) << when.toStdString() << " left a mixture";
        if (which)
            *which = now == newNotes ? QStringLiteral("new") : QStringLiteral("old");
    }

    // On PostgreSQL a killed program may leave pg_restore running: its one
    // transaction ends (committed or not) before the data is looked at.
    void waitForOtherSessions()
    {
        if (GetParam() != Engine::PostgreSQL)
            return;
        for (int i = 0; i < 600 && !OtherServerSessions(*ConnectionSettings::parseServer(scratch->serverSpec())).isEmpty(); ++i)
            QThread::msleep(100);
    }

    QTemporaryDir files;
    QString backup;
    QString oldNotes;
    QString newNotes;
};

TEST_P(RestoreInterruptTest, KilledAtEachStepLeavesTheOldDataOrTheNew)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the steps are those of the SQLite file restore";
    const struct {
        const char* step;
        const char* leaves;
    } cases[] = {
        {"copied", "old"}, {"checked", "old"}, {"saved", "old"}, {"before-rename", "old"}, {"renamed", "new"},
    };
    for (const auto& c : cases) {
        db.reset();
        auto p = startRestore(c.step);
        p->waitForFinished(120000);
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << c.step;
        QString which;
        expectOldOrNew(c.step, &which);
        EXPECT_EQ(which, QString::fromLatin1(c.leaves)) << c.step;
        if (which == QLatin1String("new")) {
            // Back to the old data for the next step.
            db->exec("DELETE FROM Xsfh_Content WHERE mainform IN (SELECT code FROM Xsfh WHERE sid % 7 = 0)");
            db->exec("DELETE FROM Xsfh WHERE sid % 7 = 0");
            db->exec("UPDATE Xsfh SET Total = Total + 1 WHERE sid = 1");
            db->exec("INSERT INTO Xsfh (code, clientname) VALUES ('XSD-AFTER', '新客户')");
        }
    }
    // What a killed restore left does not stand in the way of the next one.
    db.reset();
    const test::CliResult r = test::RunCli(QStringLiteral(QUILLMARK_CLI),
                                           {"--data-dir", scratch->dataFolder(), "restore", backup, "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString which;
    expectOldOrNew("after", &which);
    EXPECT_EQ(which, QStringLiteral("new"));
}

TEST_P(RestoreInterruptTest, KilledAtAnyMomentLeavesTheOldDataOrTheNew)
{
    QStringList outcomes;
    for (int delayMs : {20, 80, 150, 300, 600, 1200}) {
        db.reset();
        auto p = startRestore();
        QThread::msleep(delayMs);
        p->kill();
        p->waitForFinished(120000);
        waitForOtherSessions();
        QString which;
        expectOldOrNew(QStringLiteral("killed after %1 ms").arg(delayMs), &which);
        outcomes << which;
        if (HasFailure())
            return;
    }
    // Only to read in the log: where the kills fell.
    std::cout << "outcomes: " << outcomes.join(' ').toStdString() << std::endl;
}

} // namespace

QM_ON_BOTH_ENGINES(RestoreInterruptTest);
