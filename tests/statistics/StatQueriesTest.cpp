#include "StatFixture.h"

#include "statistics/StatView.h"

#include <QMap>

namespace qm::test {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Eight notes over two years: a void signed one, a printed one late on its
// day, one without lines, three operators and three salesmen.
QList<FixtureNote> fixtureNotes()
{
    const FixtureLine p1_10{"P1", u("螺丝"), 10, 100, 60};
    const FixtureLine p2_5{"P2", u("垫片"), 5, 50, 20};
    return {
        {"N1", "C01", u("华联五金"), at(2026, 1, 5), u("张三"), u("浙A1"), u("王五"), 0, 0, 0, 0, {p1_10, p2_5}},
        {"N2", "C01", u("华联五金"), at(2026, 1, 5, 23, 30), u("李四"), u("浙A1"), u("王五"), -1, 0, 0, 0,
         {{"P1", u("螺丝"), 20, 200, 120}}},
        {"N3", "C02", u("东方建材"), at(2026, 2, 10), u("张三"), u("浙B2"), u("赵六"), 0, -1, -1, 0,
         {{"P2", u("垫片"), 4, 40, 16}}},
        {"N4", "C02", u("东方建材"), at(2026, 3, 1), u("张三"), u("浙B2"), u("王五"), 0, -1, 0, -1,
         {{"P1", u("螺丝"), 1, 10, 6}}},
        {"N5", "C03", u("新港贸易"), at(2025, 12, 31), u("李四"), u("浙A1"), u("王五"), -1, 0, 0, 0,
         {{"P1", u("螺丝"), 3, 30, 18}}},
        {"N6", "C01", u("华联五金"), at(2026, 3, 15), u("王芳"), "", u("赵六"), 0, 0, 0, 0,
         {{"P3", u("灯泡"), 2, 8, 5}, {"P1", u("螺丝"), 1, 10, 6}}},
        {"N7", "C03", u("新港贸易"), at(2026, 12, 31, 10, 0), u("李四"), u("浙A1"), u("王五"), 0, 0, 0, 0, {}},
        {"N8", "C04", u("远方"), at(2027, 1, 1), u("张三"), u("浙A1"), u("王五"), 0, 0, 0, 0,
         {{"P1", u("螺丝"), 7, 70, 42}}},
    };
}

bool keeps(const ReportCondition& c, const FixtureNote& n)
{
    if (n.orderdate < c.from.startOfDay() || n.orderdate >= c.to.addDays(1).startOfDay())
        return false;
    if (!c.ownNotesOf.isEmpty() && n.username != c.ownNotesOf)
        return false;
    switch (c.status) {
    case ReportStatus::Printed:
        return n.dy == -1;
    case ReportStatus::Signed:
        return n.sh == -1;
    case ReportStatus::Paid:
        return n.sk == -1;
    case ReportStatus::Any:
        break;
    }
    return n.zf == 0;
}

using Totals = QMap<QString, QList<double>>;

void add(Totals& t, const QString& key, const QList<double>& values)
{
    QList<double>& sums = t[key];
    sums.resize(values.size());
    for (int i = 0; i < values.size(); ++i)
        sums[i] += values.at(i);
}

// The totals a view must show, worked out from the fixture itself.
Totals expected(StatView view, const ReportCondition& c)
{
    Totals t;
    for (const FixtureNote& n : fixtureNotes()) {
        if (!keeps(c, n))
            continue;
        switch (view) {
        case StatView::Customer:
            add(t, n.clientcode + '|' + n.clientname, {1, n.total(), n.cost(), n.total() - n.cost()});
            break;
        case StatView::Vehicle:
            add(t, n.car, {1, n.total(), n.cost(), n.total() - n.cost()});
            break;
        default:
            for (const FixtureLine& l : n.lines) {
                const QString day = n.orderdate.date().toString(QStringLiteral("yyyy-MM-dd"));
                const QString month = n.orderdate.date().toString(u("yyyy年MM月"));
                if (view == StatView::Product)
                    add(t, l.itemcode + '|' + l.itemname, {1, l.countt, l.money, l.cb, l.money - l.cb});
                else
                    add(t, view == StatView::Day ? day : month, {l.countt, l.money, l.cb, l.money - l.cb});
            }
        }
    }
    return t;
}

struct ViewShape {
    StatView view;
    QStringList keys;
    QStringList values;
};

QList<ViewShape> shapes()
{
    const QStringList money = {"zdd", "zje", "zcb", "zlr"};
    const QStringList profit = {u("数量"), u("销售额"), u("成本额"), u("毛利润")};
    return {
        {StatView::Customer, {"clientcode", "clientname"}, money},
        {StatView::Vehicle, {"CarNumber"}, money},
        {StatView::Product, {"itemcode", "itemname"}, {"zdd", "zddsl", "zje", "zcb", "zlr"}},
        {StatView::Day, {u("日期")}, profit},
        {StatView::Month, {u("月份")}, profit},
    };
}

QString keyOf(StatView view, const QVariantMap& row, const QStringList& fields)
{
    if (view == StatView::Day)
        return SummaryRowKey(view, row);
    QStringList parts;
    for (const QString& f : fields)
        parts << row.value(f).toString();
    return parts.join('|');
}

class StatQueriesTest : public StatTest {
protected:
    void SetUp() override
    {
        StatTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        store(fixtureNotes());
    }
};

TEST_P(StatQueriesTest, GroupedViewsAddUpToTheNotesTheConditionKeeps)
{
    const QList<ReportCondition> conditions = {
        year(2026),
        year(2026, ReportStatus::Printed),
        year(2026, ReportStatus::Signed),
        year(2026, ReportStatus::Paid),
        year(2026, ReportStatus::Any, u("王五")),
        [] {
            // Whole days: the note at 23:30 on the last day belongs to the period.
            ReportCondition c = year(2025);
            c.to = QDate(2026, 1, 5);
            return c;
        }(),
    };
    for (const ReportCondition& c : conditions) {
        for (const ViewShape& shape : shapes()) {
            SCOPED_TRACE(StatViewInfoOf(shape.view).caption.toStdString() + " " +
                         c.from.toString(Qt::ISODate).toStdString() + " status " + std::to_string(int(c.status)) +
                         " own " + c.ownNotesOf.toStdString());
            Totals actual;
            QStringList order;
            for (const QVariantMap& row : summary(shape.view, c)) {
                QList<double> values;
                for (const QString& f : shape.values)
                    values << row.value(f).toDouble();
                const QString key = keyOf(shape.view, row, shape.keys);
                order << key;
                actual.insert(key, values);
            }
            EXPECT_EQ(actual, expected(shape.view, c));
            EXPECT_EQ(order, actual.keys()) << "rows in key order, one per key";
        }
    }
}

TEST_P(StatQueriesTest, VoidNotesCountOnlyUnderATickedBox)
{
    auto notesOf = [&](const ReportCondition& c, const QString& code) {
        for (const QVariantMap& row : summary(StatView::Customer, c))
            if (row.value("clientcode").toString() == code)
                return row.value("zdd").toInt();
        return 0;
    };
    EXPECT_EQ(notesOf(year(2026), "C02"), 1);
    EXPECT_EQ(notesOf(year(2026, ReportStatus::Signed), "C02"), 2) << "the void signed note counts";
    EXPECT_EQ(notesOf(year(2026, ReportStatus::Paid), "C02"), 1);
}

TEST_P(StatQueriesTest, SalesmanCommissionUsesOnlyHisOwnPickListRow)
{
    db->exec(QStringLiteral("DELETE FROM Options"));
    const QList<QVariantList> options = {
        {u("业务员"), u("张三"), u("营业额"), 0.02},
        {u("送货司机"), u("张三"), QVariant(), QVariant()},
        {u("业务员"), u("张三"), u("利润"), 0.5}, // entered twice: the first row counts
        {u("业务员"), u("李四"), u("利润"), 0.1},
    };
    for (const QVariantList& o : options)
        db->exec(QStringLiteral("INSERT INTO Options (A_Type, A_Name, A_Scheme, A_Points) VALUES (?, ?, ?, ?)"), o);

    const QList<QVariantMap> rows = summary(StatView::Salesman, year(2026));
    ASSERT_EQ(rows.size(), 3);
    struct Expect {
        QString name;
        int lines;
        double sales, cost, profit;
        QVariant scheme, points, commission;
    };
    const QList<Expect> expects = {
        {u("张三"), 3, 190, 96, 94, u("营业额"), 2.0, 3.8},
        // A note without lines is one row of the left join, adding nothing.
        {u("李四"), 2, 200, 120, 80, u("利润"), 10.0, 8.0},
        {u("王芳"), 2, 18, 11, 7, QVariant(), QVariant(), QVariant()},
    };
    QMap<QString, QVariantMap> byName;
    for (const QVariantMap& row : rows)
        byName.insert(row.value("handman").toString(), row);
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.name.toStdString());
        ASSERT_TRUE(byName.contains(e.name));
        const QVariantMap row = byName.value(e.name);
        EXPECT_EQ(row.value("zdd").toInt(), e.lines);
        EXPECT_DOUBLE_EQ(row.value("zje").toDouble(), e.sales);
        EXPECT_DOUBLE_EQ(row.value("zcb").toDouble(), e.cost);
        EXPECT_DOUBLE_EQ(row.value("zlr").toDouble(), e.profit);
        if (e.scheme.isNull()) {
            EXPECT_TRUE(row.value("A_Scheme").isNull());
            EXPECT_TRUE(row.value("A_Points").isNull());
            EXPECT_TRUE(row.value("SaleMoney").isNull());
        } else {
            EXPECT_EQ(row.value("A_Scheme").toString(), e.scheme.toString());
            EXPECT_NEAR(row.value("A_Points").toDouble(), e.points.toDouble(), 1e-9);
            EXPECT_NEAR(row.value("SaleMoney").toDouble(), e.commission.toDouble(), 1e-9);
        }
        // The detail behind the row holds exactly his sales.
        double lineSales = 0;
        for (const QVariantMap& line : detail(StatView::Salesman, year(2026), row))
            lineSales += line.value("money").toDouble();
        EXPECT_DOUBLE_EQ(lineSales, e.sales);
    }
}

TEST_P(StatQueriesTest, MonthPivotsGiveOneRowPerNameAndYear)
{
    ReportCondition twoYears = year(2025);
    twoYears.to = QDate(2026, 12, 31);
    const QList<QVariantMap> rows = summary(StatView::CustomerMonths, twoYears);
    QStringList keys;
    for (const QVariantMap& row : rows)
        keys << row.value(u("客户名称")).toString() + row.value(u("年份")).toString();
    EXPECT_EQ(keys, (QStringList{u("新港贸易2025"), u("东方建材2026"), u("华联五金2026"), u("新港贸易2026")}));

    const QVariantMap hualian = rows.at(2);
    EXPECT_EQ(hualian.value(u("总单数")).toInt(), 3);
    EXPECT_DOUBLE_EQ(hualian.value(u("总金额")).toDouble(), 368);
    EXPECT_DOUBLE_EQ(hualian.value(u("一月")).toDouble(), 350);
    EXPECT_DOUBLE_EQ(hualian.value(u("三月")).toDouble(), 18);
    EXPECT_DOUBLE_EQ(hualian.value(u("二月")).toDouble(), 0);

    const QList<QVariantMap> salesmen = summary(StatView::SalesmanMonths, year(2026));
    ASSERT_EQ(salesmen.size(), 3);
    for (const QVariantMap& row : salesmen)
        if (row.value(u("业务员")).toString() == u("张三")) {
            EXPECT_EQ(row.value(u("总单数")).toInt(), 2) << "the void note is left out";
            EXPECT_DOUBLE_EQ(row.value(u("二月")).toDouble(), 40);
        }
}

TEST_P(StatQueriesTest, DetailsHoldTheLinesBehindTheRow)
{
    auto codes = [](const QList<QVariantMap>& lines) {
        QStringList c;
        for (const QVariantMap& l : lines)
            c << l.value("mainform").toString() + ':' + l.value("itemcode").toString();
        return c;
    };
    const ReportCondition y2026 = year(2026);
    EXPECT_EQ(codes(detail(StatView::Customer, y2026, {{"clientcode", "C01"}})),
              (QStringList{"N1:P1", "N1:P2", "N2:P1", "N6:P3", "N6:P1"}));
    EXPECT_EQ(codes(detail(StatView::Product, y2026, {{"itemcode", "P2"}})), (QStringList{"N1:P2", "N3:P2"}));
    EXPECT_EQ(codes(detail(StatView::Vehicle, y2026, {{"CarNumber", u("浙B2")}})), (QStringList{"N3:P2"}));
    // A day takes in the note written late that evening.
    EXPECT_EQ(codes(detail(StatView::Day, y2026, {{u("日期"), QDate(2026, 1, 5)}})),
              (QStringList{"N1:P1", "N1:P2", "N2:P1"}));
    EXPECT_EQ(codes(detail(StatView::Month, y2026, {{u("月份"), u("2026年03月")}})), (QStringList{"N6:P3", "N6:P1"}));
    // The year of a pivot row, whatever the period.
    ReportCondition march = y2026;
    march.from = march.to = QDate(2026, 3, 15);
    EXPECT_EQ(codes(detail(StatView::CustomerMonths, march, {{u("客户名称"), u("华联五金")}, {u("年份"), 2026}})),
              (QStringList{"N1:P1", "N1:P2", "N2:P1", "N6:P3", "N6:P1"}));
    EXPECT_EQ(codes(detail(StatView::SalesmanMonths, march, {{u("业务员"), u("李四")}, {u("年份"), 2025}})),
              (QStringList{"N5:P1"}));
    // No summary row, no detail; nor on the views without one.
    for (StatView view : AllStatViews())
        EXPECT_TRUE(detail(view, y2026, {}).isEmpty());
    EXPECT_TRUE(detail(StatView::NoteStatus, y2026, {{u("单据状态"), u("已打印")}}).isEmpty());

    // Notes without a vehicle make a row of their own, and have lines behind it.
    db->exec(QStringLiteral("UPDATE Xsfh SET CarNumber = NULL WHERE code = 'N6'"));
    EXPECT_EQ(codes(detail(StatView::Vehicle, y2026, {{"CarNumber", QVariant()}})), (QStringList{"N6:P3", "N6:P1"}));

    // Line and note remarks are told apart.
    db->exec(QStringLiteral("UPDATE Xsfh SET bz = 'note' WHERE code = 'N3'"));
    db->exec(QStringLiteral("UPDATE Xsfh_Content SET bz = 'line' WHERE mainform = 'N3'"));
    const QList<QVariantMap> n3 = rows(NoteLinesQuery(db->dialect(), y2026, "N3"));
    ASSERT_EQ(n3.size(), 1);
    EXPECT_EQ(n3.first().value("bz").toString(), "line");
    EXPECT_EQ(n3.first().value("NoteBz").toString(), "note");
    for (const StatColumn& c : DetailColumns())
        EXPECT_TRUE(n3.first().contains(c.column.field)) << c.column.field.toStdString();
}

TEST_P(StatQueriesTest, OwnNotesOnlyAlsoInTheDetails)
{
    const ReportCondition own = year(2026, ReportStatus::Any, u("赵六"));
    QStringList customers;
    for (const QVariantMap& row : summary(StatView::CustomerMonths, own))
        customers << row.value(u("客户名称")).toString();
    EXPECT_EQ(customers, (QStringList{u("东方建材"), u("华联五金")}));
    // His colleague's notes of the same customer and year stay out of the detail.
    QStringList notes;
    for (const QVariantMap& line :
         detail(StatView::CustomerMonths, own, {{u("客户名称"), u("华联五金")}, {u("年份"), 2026}}))
        notes << line.value("mainform").toString();
    EXPECT_EQ(notes, (QStringList{"N6", "N6"}));
    EXPECT_TRUE(detail(StatView::Day, own, {{u("日期"), QDate(2026, 1, 5)}}).isEmpty());
}

TEST_P(StatQueriesTest, NotesListOfACustomer)
{
    const QList<QVariantMap> list = rows(NotesListQuery(db->dialect(), year(2026), "C01"));
    QStringList summaryText;
    for (const QVariantMap& row : list)
        summaryText << QStringLiteral("%1 %2 %3").arg(row.value("code").toString()).arg(row.value("zfh").toInt())
                           .arg(row.value("zje").toDouble());
    EXPECT_EQ(summaryText, (QStringList{"N1 2 150", "N2 1 200", "N6 2 18"}));
    for (const StatColumn& c : NotesListColumns())
        EXPECT_TRUE(list.first().contains(c.column.field)) << c.column.field.toStdString();
}

TEST_P(StatQueriesTest, CustomerStatusCountsDaysSinceTheLastNoteOfAll)
{
    const QDate today(2027, 1, 10);
    QStringList text;
    for (const QVariantMap& row : summary(StatView::CustomerStatus, year(2026, ReportStatus::Printed), today))
        text << row.value("ClientCode").toString() + ' ' + row.value("FromDay").toString() + ' ' +
                    row.value("ContactMan").toString();
    // The period and the box do not apply; the void note of C02 counts.
    EXPECT_EQ(text, (QStringList{u("C01 301 联系人C01"), u("C02 315 联系人C02"), u("C03 10 联系人C03"),
                                 u("C04 9 联系人C04")}));

    // A last note dated after today is no wait: 0, never a negative count.
    text.clear();
    for (const QVariantMap& row : summary(StatView::CustomerStatus, year(2026), QDate(2026, 12, 31)))
        text << row.value("ClientCode").toString() + ' ' + row.value("FromDay").toString();
    EXPECT_EQ(text, (QStringList{u("C01 291"), u("C02 305"), u("C03 0"), u("C04 0")}));
}

// Footers add only what adds up: quantities, amounts, cost and profit, never
// prices, discounts or unit weights, and no total over the status rows,
// which overlap (a printed note may also be signed back and paid).
TEST(StatViewTest, FootersSumOnlyAdditiveColumns)
{
    QStringList summed;
    for (const StatColumn& c : DetailColumns())
        if (c.footer == FooterKind::Sum)
            summed << c.column.field;
    EXPECT_EQ(summed, (QStringList{"countt", "money", "cb", "lr", "Weight"}));
    for (const StatColumn& c : SummaryColumns(StatView::NoteStatus))
        EXPECT_EQ(c.footer, FooterKind::None) << c.column.field.toStdString();
}

TEST_P(StatQueriesTest, StatusSummaryOverAllNotes)
{
    QStringList text;
    for (const QVariantMap& row : summary(StatView::NoteStatus, year(2020)))
        text << QStringLiteral("%1 %2 %3 %4")
                    .arg(row.value(u("单据状态")).toString())
                    .arg(row.value(u("单数")).toInt())
                    .arg(row.value(u("总金额")).toDouble())
                    .arg(row.value(u("数量")).toDouble());
    EXPECT_EQ(text, (QStringList{u("已打印 2 230 23"), u("未打印 4 278 29"), u("已签回 1 40 4"), u("已收款 1 40 4")}));
}

QM_ON_BOTH_ENGINES(StatQueriesTest);

class StatEmptyTest : public StatTest {};

TEST_P(StatEmptyTest, EmptyDatabaseGivesFourZeroStatusRowsAndNoOtherRows)
{
    QStringList text;
    for (const QVariantMap& row : summary(StatView::NoteStatus, year(2026)))
        text << QStringLiteral("%1 %2 %3 %4")
                    .arg(row.value(u("单据状态")).toString())
                    .arg(row.value(u("单数")).toInt())
                    .arg(row.value(u("总金额")).toDouble())
                    .arg(row.value(u("数量")).toDouble());
    EXPECT_EQ(text, (QStringList{u("已打印 0 0 0"), u("未打印 0 0 0"), u("已签回 0 0 0"), u("已收款 0 0 0")}));
    for (StatView view : AllStatViews())
        if (view != StatView::NoteStatus)
            EXPECT_TRUE(summary(view, year(2026)).isEmpty()) << int(view);
}

QM_ON_BOTH_ENGINES(StatEmptyTest);

} // namespace

} // namespace qm::test
