/*
 * These tests check that SysLog::WriteSysLog records who wrote a line, from which host, what was
 * done and when. They also check how it trims the table before writing. The trimming settings live
 * in DataBaseInfo rows 1031 (row limit), 1032 (days to keep) and 1033 (mode), which limits()
 * writes directly. A fixed clock is passed into every write, so day windows come out the same on
 * every run. HostTest checks the host-name and address helpers that supply the host fields.
 */
#include "security/OperatorSession.h"
#include "security/SysLog.h"
#include "store/Dialect.h"
#include "store/SessionSettings.h"
#include "store/Settings.h"
#include "support/TestDatabase.h"

using namespace qm;

namespace {

class SysLogTest : public test::EngineTest {
protected:
    OperatorSession op{QStringLiteral("admin"), QStringLiteral("系统管理员")};
    // A fixed time makes the 30-day window reproducible.
    const QDateTime now{QDate(2026, 12, 13), QTime(9, 30, 15)};
    const QDate today = now.date();

    void limits(const QString& limit, const QString& keep, const QString& mode)
    {
        // Stored as given, as a hand edit or an older database may have them.
        for (const auto& [id, value] : {std::pair{1031, limit}, std::pair{1032, keep}, std::pair{1033, mode}})
            db->exec("UPDATE DataBaseInfo SET A_Value = ? WHERE ID = ?", {value, id});
    }
    // Adds a row at noon of the given day; a negative daysAgo gives a future date.
    void oldRow(int daysAgo, const QString& text)
    {
        db->exec("INSERT INTO SysLog (A_Code, A_Act, A_ActLog, A_ActDateTime) VALUES ('old', '进入', ?, ?)",
                 {text, QDateTime(today.addDays(-daysAgo), QTime(12, 0))});
    }
    int rows() { return db->scalar("SELECT COUNT(*) FROM SysLog").toInt(); }
};

TEST_P(SysLogTest, WritesWhoWhereAndWhat)
{
    SysLog(*db).WriteSysLog(op, "新增", "送货开单 单据编号：XSD-20261213-0001", now);
    QSqlQuery q = db->query("SELECT A_Code, A_Name, A_HostName, A_HostIP, A_Act, A_ActLog, A_ActDateTime FROM SysLog");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("admin"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("系统管理员"));
    EXPECT_EQ(q.value(2).toString(), LocalHostName());
    EXPECT_EQ(q.value(3).toString(), HostIpAddress(LocalHostName()));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("新增"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("送货开单 单据编号：XSD-20261213-0001"));
    // The time is the seat's, also on a server whose clock or zone differs.
    EXPECT_EQ(Dialect::toDateTime(q.value(6)), now);
}

TEST_P(SysLogTest, NoLimitNeverDeletes)
{
    // A limit of 0 turns trimming off, so five rows 400 days old survive and the new line makes 6.
    limits("0", "1", "0");
    for (int i = 0; i < 5; ++i)
        oldRow(400, "x");
    SysLog(*db).WriteSysLog(op, "进入", "系统", now);
    EXPECT_EQ(rows(), 6);
}

TEST_P(SysLogTest, AtTheLimitModeZeroEmptiesTheTableFirst)
{
    // A limit of 3 in mode 0: the fourth write finds the table at the limit, empties it, then
    // writes, leaving 1 row.
    limits("3", "30", "0");
    SysLog log(*db);
    for (int i = 0; i < 3; ++i)
        log.WriteSysLog(op, "进入", "系统", now);
    EXPECT_EQ(rows(), 3);
    log.WriteSysLog(op, "退出", "系统", now);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(db->scalar("SELECT A_Act FROM SysLog").toString(), QStringLiteral("退出"));
}

TEST_P(SysLogTest, AtTheLimitOldModeKeepsTheLastDays)
{
    // Mode -1 with 30 days kept: at the limit, rows older than 30 days and rows dated after today
    // go, and the new line is added, giving 3 rows.
    limits("3", "30", "-1");
    oldRow(31, "too old");
    oldRow(30, "first kept day");
    oldRow(0, "today");
    oldRow(-1, "tomorrow"); // outside the window too
    SysLog(*db).WriteSysLog(op, "进入", "系统", now);
    QStringList left;
    QSqlQuery q = db->query("SELECT A_ActLog FROM SysLog ORDER BY A_ID");
    while (q.next())
        left << q.value(0).toString();
    EXPECT_EQ(left, (QStringList{"first kept day", "today", "系统"}));

    // Rows within the window stay even beyond the limit.
    SysLog(*db).WriteSysLog(op, "进入", "系统", now);
    // The table now has 3 rows, again at the limit, but all of them fall within the window, so
    // none go and the count reaches 4.
    EXPECT_EQ(rows(), 4);
}

TEST_P(SysLogTest, UnreadableLimitsFallBackAndTheSnapshotWins)
{
    // A full log whose keep-days and mode are no values: the shipped 30 days
    // and "remove old rows" apply, and the line is written.
    limits("1", "x", "abc");
    oldRow(31, "too old");
    for (int i = 0; i < 100; ++i)
        oldRow(2, "old");
    SysLog(*db).WriteSysLog(op, "进入", "系统", now);
    // The 100 rows from 2 days ago plus the new line give 101 "进入" rows.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = '进入'").toInt(), 101);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SysLog WHERE A_ActLog = 'too old'").toInt(), 0);

    // The session snapshot is loaded from the stored settings, then its limit is set to 0. With
    // that session passed in, nothing is trimmed even though the stored limit is still 1.
    SessionSettings session;
    session.load(Settings(*db));
    session.refresh(1031, "0");
    oldRow(5, "old");
    const int before = rows();
    SysLog(*db, &session).WriteSysLog(op, "进入", "系统", now);
    EXPECT_EQ(rows(), before + 1);
}

TEST(HostTest, NamesAndAddresses)
{
    EXPECT_FALSE(LocalHostName().isEmpty());
    // The host name is non-empty and at most 15 characters.
    EXPECT_LE(LocalHostName().size(), 15);
    EXPECT_EQ(HostIpAddress("localhost"), QStringLiteral("127.0.0.1"));
    // A name that cannot be resolved yields an empty string.
    EXPECT_EQ(HostIpAddress("no-such-host.invalid"), QString());
}

} // namespace

QM_ON_BOTH_ENGINES(SysLogTest);
