// Several writers at once and writers killed half-way: every note is whole,
// every number distinct and without gaps, and the next save works.
#include "support/CliRunner.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

using namespace qm;

namespace {

class ReliabilityTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->exec("INSERT INTO Client (code, name, Flags) VALUES ('KH0001', '甲公司', -1)");
        db->exec("INSERT INTO ItemCode (code, name, tysj, Flags) VALUES ('CP0001', '螺栓', 2.5, -1)");
        db->exec("UPDATE DataBaseInfo SET A_Value = '0' WHERE ID = 1074"); // no line limit
    }

    // A note of `lines` lines, written to a file the writers read.
    QString noteFile(int lines)
    {
        QJsonArray rows;
        for (int i = 0; i < lines; ++i)
            rows.append(QJsonObject{{"itemcode", "CP0001"}, {"countt", i + 1}});
        const QString path = m_files.filePath(QStringLiteral("note-%1.json").arg(lines));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"clientcode", "KH0001"}, {"lines", rows}}).toJson());
        return path;
    }

    // `quillmark-cli note add FILE` on this test's database, started, not awaited.
    std::unique_ptr<QProcess> startAdd(const QString& file)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMARK_DB"), scratch->serverSpec());
        env.remove(QStringLiteral("QUILLMARK_HOME"));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(QUILLMARK_CLI), {"--data-dir", scratch->dataFolder(), "note", "add", file});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    // Notes that lost their lines, or lines that lost their note.
    int orphans()
    {
        return db->scalar("SELECT COUNT(*) FROM Xsfh h WHERE NOT EXISTS "
                          "(SELECT 1 FROM Xsfh_Content c WHERE c.mainform = h.code)")
                   .toInt()
            + db->scalar("SELECT COUNT(*) FROM Xsfh_Content c WHERE NOT EXISTS "
                         "(SELECT 1 FROM Xsfh h WHERE h.code = c.mainform)")
                  .toInt();
    }

    QTemporaryDir m_files;
};

// Four writers adding notes at once: none fails, the numbers are distinct
// and follow each other without a gap.
TEST_P(ReliabilityTest, WritersAtOnceAllSucceed)
{
    const QString file = noteFile(3);
    constexpr int kWriters = 4;
    constexpr int kRounds = 15;
    QStringList codes;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.push_back(startAdd(file));
        for (auto& p : writers) {
            ASSERT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            codes << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        }
    }
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), kWriters * kRounds);
    QList<int> numbers;
    for (const QString& code : codes)
        numbers << code.section('-', -1).toInt();
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers.at(i), i + 1) << codes.join(' ').toStdString();
    EXPECT_EQ(orphans(), 0);
}

// Writers killed at random moments of a save leave no half-written note; the
// file passes its integrity check and the next save works.
TEST_P(ReliabilityTest, KilledWritersLeaveWholeNotes)
{
    const QString file = noteFile(400);
    QRandomGenerator random(1213);
    for (int kill = 0; kill < 6; ++kill) {
        auto p = startAdd(file);
        QThread::msleep(20 + random.bounded(300));
        p->kill();
        p->waitForFinished(10000);
    }
    if (GetParam() == Engine::SQLite)
        EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(orphans(), 0);
    const int before = db->scalar("SELECT COUNT(*) FROM Xsfh").toInt();
    auto next = startAdd(noteFile(2));
    ASSERT_TRUE(next->waitForFinished(120000));
    EXPECT_EQ(next->exitCode(), 0) << next->readAllStandardError().toStdString();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), before + 1);
    EXPECT_EQ(orphans(), 0);
}

} // namespace

QM_ON_BOTH_ENGINES(ReliabilityTest);
