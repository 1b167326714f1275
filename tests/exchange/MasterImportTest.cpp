#include "exchange/MasterImport.h"
#include "store/Database.h"
#include "support/WindowTest.h"

using namespace qm;

namespace {

class MasterImportTest : public test::WindowTest {
protected:
    int count(const QString& table) { return store->main().scalar("SELECT COUNT(*) FROM " + table).toInt(); }
    QStringList codes(const QString& table)
    {
        QStringList result;
        QSqlQuery q = store->main().query("SELECT code FROM " + table + " ORDER BY code");
        while (q.next())
            result << q.value(0).toString();
        return result;
    }
    // The rows of a sheet under the standard titles, numbered as the sheet does.
    static QList<MasterImport::SheetRow> sheet(const QList<QStringList>& rows, const QStringList& titles = productTitles())
    {
        return MasterImport::DataRows(QList<QStringList>{titles} + rows);
    }
    static const QStringList& productTitles()
    {
        static const QStringList titles = {"产品编号", "产品名称", "规格", "颜色", "类别", "单位", "预售价", "成本价", "备注"};
        return titles;
    }
};

TEST_P(MasterImportTest, StandardTitlesMapEveryFieldAndTheMapIsChecked)
{
    const MasterImport::ColumnMap map = MasterImport::autoMatch(ImportTarget::Products, productTitles());
    EXPECT_EQ(map.size(), 9);
    EXPECT_EQ(map.value("tysj"), 6);
    EXPECT_FALSE(map.contains("PicPath"));
    const auto customers = MasterImport::autoMatch(
        ImportTarget::Customers, {"备注", "客户编号", "客户名称", "地址", "电话", "传真", "联系人", "移动电话", "地区", "付款方式"});
    EXPECT_EQ(customers.size(), 10);
    EXPECT_EQ(customers.value("memo"), 0);

    EXPECT_EQ(MasterImport::checkMap(ImportTarget::Products, {}).text, "必须指定那一列为产品编号！");
    EXPECT_EQ(MasterImport::checkMap(ImportTarget::Customers, {{"code", MasterImport::autoNumberColumn}}).text,
              "必须指定那一列为客户名称！");
    EXPECT_TRUE(MasterImport::checkMap(ImportTarget::Products, map).text.isEmpty());
}

TEST_P(MasterImportTest, BadRowsAreReportedByTheirSheetRowAndTheRestIsImported)
{
    const QList<QStringList> rows = {
        {"P01", "螺丝", "M6", "黑", "五金", "个", "1,200.5", "0.8", "常用"}, // sheet row 2
        {"P02", ""},
        {},
        {"", "  "},
        {"P03", "螺母", "", "", "", "", "十元"},
        {"P01", "重复螺丝"},
        {"P04", QString(101, QChar(u'长'))},
        {"", "无编号"},
        {"P05", "垫片", "", "", "", "", ""},
        {"CP0002", "占了自动编号的下一个"},
        {"", "又一个无编号"}, // sheet row 12
        {},
        {"", " "},
    };
    const auto map = MasterImport::autoMatch(ImportTarget::Products, productTitles());
    const QList<MasterImport::SheetRow> data = sheet(rows);
    ASSERT_EQ(data.size(), 11); // the empty rows at the end are no data
    const MasterImport::Outcome out = MasterImport::run(store->main(), ImportTarget::Products, map, data, {}, 3);
    EXPECT_EQ(out.imported, 5);
    EXPECT_EQ(out.failures, (QStringList{"第【3】行产品名称不能为空！", "第【4】行产品编号和产品名称不能为空！",
                                         "第【5】行产品编号和产品名称不能为空！", "第【6】行预售价“十元”不是有效的数字！",
                                         "第【7】行重复的产品编号：P01", "第【8】行产品名称超过100个字符！"}));
    QSqlQuery q = store->main().query("SELECT name, spec, tysj, cbj, Spell, Flags, parent FROM ItemCode WHERE code = 'P01'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "螺丝");
    EXPECT_EQ(q.value(1).toString(), "M6");
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 1200.5);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 0.8);
    EXPECT_EQ(q.value(4).toString(), "LS");
    EXPECT_NE(q.value(5).toInt(), 0);
    EXPECT_EQ(q.value(6).toString(), "五金");
    EXPECT_TRUE(store->main().scalar("SELECT tysj FROM ItemCode WHERE code = 'P05'").isNull());
    // Products are numbered automatically: a row without a code gets the
    // next number, passing the one a row of the sheet brought.
    EXPECT_EQ(store->main().scalar("SELECT name FROM ItemCode WHERE code = 'CP0001'").toString(), "无编号");
    EXPECT_EQ(store->main().scalar("SELECT name FROM ItemCode WHERE code = 'CP0003'").toString(), "又一个无编号");
    EXPECT_EQ(count("ItemCode WHERE code IS NULL OR code = ''"), 0);

    // The same sheet again imports no coded row: every code is taken.
    const MasterImport::Outcome again =
        MasterImport::run(store->main(), ImportTarget::Products, map, sheet({rows[0], {"P06", "新"}, rows[8]}));
    EXPECT_EQ(again.imported, 1);
    EXPECT_EQ(again.failures, (QStringList{"第【2】行重复的产品编号：P01", "第【4】行重复的产品编号：P05"}));
}

// Without automatic numbering a row must bring its code.
TEST_P(MasterImportTest, ARowWithoutACodeIsRefusedWhenCodesAreTypedByHand)
{
    store->main().exec("UPDATE BillInfo SET A_AutoCode = 0 WHERE A_ClassName = 'C'");
    const QStringList titles = {"客户编号", "客户名称"};
    const auto map = MasterImport::autoMatch(ImportTarget::Customers, titles);
    const auto out = MasterImport::run(store->main(), ImportTarget::Customers, map,
                                       sheet({{"K1", "甲公司"}, {" ", "乙公司"}}, titles));
    EXPECT_EQ(out.imported, 1);
    EXPECT_EQ(out.failures, QStringList{"第【3】行客户编号不能为空！（系统参数中客户资料不是自动编号）"});
    EXPECT_EQ(codes("Client"), QStringList{"K1"});
}

TEST_P(MasterImportTest, AutomaticNumbersFollowOnWithoutGapsEveryTime)
{
    store->main().exec("INSERT INTO Client (code, name) VALUES ('KH0007', '老客户')");
    MasterImport::ColumnMap map = {{"code", MasterImport::autoNumberColumn}, {"name", 0}, {"tel", 1}};
    const QList<MasterImport::SheetRow> rows = sheet({{"甲公司", "123"}, {""}, {"乙公司"}}, {"名称", "电话"});
    for (int round = 0; round < 2; ++round) {
        const auto out = MasterImport::run(store->main(), ImportTarget::Customers, map, rows, {}, 1);
        EXPECT_EQ(out.imported, 2);
        EXPECT_EQ(out.failures, QStringList{"第【3】行客户名称不能为空！"});
    }
    EXPECT_EQ(codes("Client"), (QStringList{"KH0007", "KH0008", "KH0009", "KH0010", "KH0011"}));
    EXPECT_EQ(store->main().scalar("SELECT tel FROM Client WHERE code = 'KH0008'").toString(), "123");
}

TEST_P(MasterImportTest, StoppingKeepsTheRowsDoneAndNoHalfRow)
{
    QList<QStringList> rows;
    for (int i = 1; i <= 10; ++i)
        rows << QStringList{QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("产品%1").arg(i)};
    const auto map = MasterImport::autoMatch(ImportTarget::Products, productTitles());
    QList<int> seen;
    const auto out = MasterImport::run(store->main(), ImportTarget::Products, map, sheet(rows),
                                       [&seen](int n) {
                                           seen << n;
                                           return n < 5;
                                       },
                                       4);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(out.imported, 5);
    EXPECT_EQ(count("ItemCode"), 5);
}

// Another seat saves a code of the sheet while the batch is being written:
// that row is reported as a duplicate and every other row is imported.
TEST_P(MasterImportTest, ACodeAnotherSeatSavedMeanwhileFailsOnlyItsRow)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "on SQLite the batch keeps other seats from writing";
    std::unique_ptr<Database> otherSeat = scratch->connect();
    QList<QStringList> rows;
    for (int i = 1; i <= 6; ++i)
        rows << QStringList{QStringLiteral("P%1").arg(i), QStringLiteral("产品%1").arg(i)};
    const auto map = MasterImport::autoMatch(ImportTarget::Products, productTitles());
    bool saved = false;
    const auto out = MasterImport::run(store->main(), ImportTarget::Products, map, sheet(rows), [&](int n) {
        if (n == 2 && !std::exchange(saved, true))
            otherSeat->exec("INSERT INTO ItemCode (code, name) VALUES ('P4', '别人的产品')");
        return true;
    });
    EXPECT_EQ(out.imported, 5);
    EXPECT_EQ(out.failures, QStringList{"第【5】行重复的产品编号：P4"});
    EXPECT_EQ(store->main().scalar("SELECT name FROM ItemCode WHERE code = 'P4'").toString(), "别人的产品");
    EXPECT_EQ(count("ItemCode"), 6);
}

} // namespace

QM_ON_BOTH_ENGINES(MasterImportTest);
