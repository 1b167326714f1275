#include "support/CliRunner.h"
#include "support/TestDatabase.h"

#include "store/Settings.h"

#include <QDate>

using namespace qm;

namespace {

class StatsCliTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        note("N1", "C01", "甲公司", QDate(2026, 3, 1), "张三", 0, 0, {{"P1", 100, 60}, {"P2", 50.5, 20}});
        note("N2", "C02", "乙公司, 南区", QDate(2026, 3, 31), "李四", -1, 0, {{"P1", 30, 18}});
        note("N3", "C01", "甲公司", QDate(2026, 4, 2), "张三", -1, -1, {{"P1", 10, 6}}); // void
        note("N4", "C01", "甲公司", QDate(2025, 12, 31), "张三", 0, 0, {{"P1", 999, 1}});
    }

    struct Line {
        const char* item;
        double money;
        double cost;
    };
    void note(const QString& code, const QString& clientCode, const QString& client, const QDate& date,
              const QString& salesman, int printed, int voided, const QList<Line>& lines)
    {
        double total = 0, cost = 0;
        for (const Line& l : lines) {
            total += l.money;
            cost += l.cost;
            db->exec(QStringLiteral("INSERT INTO xsfh_content (mainform, itemcode, itemname, countt, money, cb, lr) "
                                    "VALUES (?, ?, ?, 1, ?, ?, ?)"),
                     {code, QString::fromLatin1(l.item), QStringLiteral("货品") + QString::fromLatin1(l.item), l.money,
                      l.cost, l.money - l.cost});
        }
        db->exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, handman, orderdate, dy, zf, Total, "
                                "cbtotal, lrtotal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {code, clientCode, client, salesman, db->dialect().toDb(date.startOfDay()), printed, voided, total,
                  cost, total - cost});
    }

    test::CliResult cli(QStringList args)
    {
        args.prepend(scratch->dataFolder());
        args.prepend("--data-dir");
        return test::RunCli(QStringLiteral(QUILLMARK_CLI), args, scratch->serverSpec());
    }
};

TEST_P(StatsCliTest, ViewsPrintOneRowPerLine)
{
    struct Case {
        QStringList args;
        QString out;
    };
    const QList<Case> cases = {
        {{"stats", "customer", "--from", "2026-01-01", "--to", "2026-12-31"},
         "C01\t甲公司\t1\t150.50\t80.00\t70.50\nC02\t乙公司, 南区\t1\t30.00\t18.00\t12.00\n"},
        {{"stats", "customer", "--from", "2026-01-01", "--to", "2026-12-31", "--printed"},
         "C01\t甲公司\t1\t10.00\t6.00\t4.00\nC02\t乙公司, 南区\t1\t30.00\t18.00\t12.00\n"},
        {{"stats", "customer", "--from", "2026-03-31", "--to", "2026-03-31", "--csv"},
         "客户编号,客户名称,单数,销售额,成本额,毛利润\nC02,\"乙公司, 南区\",1,30.00,18.00,12.00\n"},
        {{"stats", "month", "--from", "2025-12-01", "--to", "2026-12-31"},
         "2025年12月\t1.00\t999.00\t1.00\t998.00\n2026年03月\t3.00\t180.50\t98.00\t82.50\n"},
        {{"stats", "day", "--from", "2026-03-01", "--to", "2026-03-01", "--csv"},
         "日期,数量,销售额,成本额,毛利润\n2026-03-01,2.00,150.50,80.00,70.50\n"},
        {{"stats", "product", "--from", "2026-01-01", "--to", "2026-12-31"},
         "P1\t货品P1\t\t\t\t2\t2.00\t130.00\t78.00\t52.00\nP2\t货品P2\t\t\t\t1\t1.00\t50.50\t20.00\t30.50\n"},
        {{"stats", "salesman", "--from", "2026-01-01", "--to", "2026-12-31", "--paid"}, ""},
        // The shipped salesmen earn 2 % of turnover.
        {{"stats", "salesman", "--from", "2026-01-01", "--to", "2026-12-31"},
         "张三\t2\t150.50\t80.00\t70.50\t营业额\t2%\t3.01\n李四\t1\t30.00\t18.00\t12.00\t营业额\t2%\t0.60\n"},
        {{"stats", "vehicle", "--from", "2026-01-01", "--to", "2026-12-31"}, "\t2\t180.50\t98.00\t82.50\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const test::CliResult r = cli(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_P(StatsCliTest, HiddenCostAndProfitStayHidden)
{
    Settings settings(*db);
    ASSERT_TRUE(settings.set(1116, "N"));
    ASSERT_TRUE(settings.set(1117, "N"));
    const test::CliResult r = cli({"stats", "customer", "--from", "2026-03-31", "--to", "2026-03-31", "--csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "客户编号,客户名称,单数,销售额\nC02,\"乙公司, 南区\",1,30.00\n");
}

TEST_P(StatsCliTest, RefusesWhatItCannotRun)
{
    const QList<QPair<QStringList, QString>> refusals = {
        {{"stats", "status", "--from", "2026-01-01", "--to", "2026-12-31"}, "未知的统计方式：status"},
        {{"stats", "customer", "--to", "2026-12-31"}, "缺少参数：--from 日期"},
        {{"stats", "customer", "--from", "2026-01-01"}, "缺少参数：--to 日期"},
        {{"stats", "customer", "--from", "2026-13-01", "--to", "2026-12-31"}, "不是有效的日期"},
        {{"stats", "customer", "--from", "2026-01-01", "--to", "2026-12-31", "--printed", "--paid"}, "只能选一个"},
    };
    for (const auto& [args, message] : refusals) {
        const test::CliResult r = cli(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace

QM_ON_BOTH_ENGINES(StatsCliTest);
