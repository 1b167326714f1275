/*
 * Tests the chart-building functions without a database. ChartDataOf turns a view's result rows,
 * given as maps keyed by that view's column names, into a shape, a title, series names and
 * labelled points. VisibleChartData removes the series the viewer may not see.
 */
#include "statistics/StatCharts.h"

#include <QDate>
#include <gtest/gtest.h>

namespace qm {

namespace {

// Keys and labels written as UTF-8 literals in the source are turned into QString, so they compare
// equal to the names the chart code uses.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList labels(const StatChartData& data)
{
    QStringList l;
    for (const StatChartPoint& p : data.points)
        l << p.label;
    return l;
}

TEST(StatCharts, BarsShowTheFifteenLargestThenTheRestAsOthers)
{
    struct Case {
        int rows;
        int points;
        bool others;
    };
    // Customer i is worth i. Up to 16 rows each get a bar. With 20 rows, the 15 largest are kept
    // and the other five become one "其他" bar.
    for (const Case& c : {Case{3, 3, false}, Case{16, 16, false}, Case{20, 16, true}}) {
        QList<QVariantMap> rows;
        for (int i = 1; i <= c.rows; ++i)
            rows << QVariantMap{{"clientname", QStringLiteral("客户%1").arg(i)}, {"zje", double(i)}};
        const StatChartData data = ChartDataOf(StatView::Customer, rows);
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(data.shape, StatChartShape::Bar);
        EXPECT_EQ(data.title, u("客户销售报表"));
        ASSERT_EQ(data.points.size(), c.points);
        EXPECT_EQ(data.points.first().label, QStringLiteral("客户%1").arg(c.rows)) << "largest first";
        EXPECT_EQ(data.points.last().label == u("其他"), c.others);
        double total = 0;
        for (const StatChartPoint& p : data.points)
            total += p.values.value(0);
        // The bars must add up to the sum of 1..n. For n = 20 that is 210, so the other bar must
        // hold 1+2+3+4+5 = 15.
        EXPECT_DOUBLE_EQ(total, c.rows * (c.rows + 1) / 2.0) << "nothing lost in 其他";
    }
}

TEST(StatCharts, LinesFollowTheDaysAndDropHiddenSeries)
{
    // One date is given as a QDate and one as text; both must come out as the same label format.
    const QList<QVariantMap> rows = {
        {{u("日期"), QDate(2026, 1, 5)}, {u("销售额"), 10.0}, {u("成本额"), 6.0}, {u("毛利润"), 4.0}},
        {{u("日期"), QStringLiteral("2026-01-06")}, {u("销售额"), 20.0}, {u("成本额"), 12.0}, {u("毛利润"), 8.0}},
    };
    const StatChartData data = ChartDataOf(StatView::Day, rows);
    EXPECT_EQ(data.shape, StatChartShape::Line);
    EXPECT_EQ(labels(data), (QStringList{"2026-01-05", "2026-01-06"}));
    EXPECT_EQ(data.seriesNames, (QStringList{u("销售额"), u("成本额"), u("毛利润")}));

    CostVisibility noCost;
    noCost.cost = false;
    // With cost hidden the cost series is removed, so the second day's values become 20 and 8.
    const StatChartData shown = VisibleChartData(data, noCost);
    EXPECT_EQ(shown.seriesNames, (QStringList{u("销售额"), u("毛利润")}));
    EXPECT_EQ(shown.points.at(1).values, (QList<double>{20.0, 8.0}));
}

TEST(StatCharts, MonthStacksNameTheYearOnlyWhenThereAreSeveral)
{
    auto row = [](const char* name, int year, double january) {
        return QVariantMap{{u("客户名称"), u(name)}, {u("年份"), year}, {u("总金额"), january}, {u("一月"), january}};
    };
    StatChartData data = ChartDataOf(StatView::CustomerMonths, {row("甲", 2026, 5), row("乙", 2026, 9)});
    EXPECT_EQ(data.shape, StatChartShape::StackedBar);
    EXPECT_EQ(data.seriesNames.size(), 12);
    // Points are ordered by total, largest first, so 乙 (9) comes before 甲 (5). Each of the twelve
    // month series is one stack.
    EXPECT_EQ(labels(data), (QStringList{u("乙"), u("甲")}));
    EXPECT_EQ(data.points.first().values.value(0), 9.0);

    data = ChartDataOf(StatView::CustomerMonths, {row("甲", 2025, 5), row("甲", 2026, 9)});
    // The same customer in two years gets the year added to its label to tell the points apart.
    EXPECT_EQ(labels(data), (QStringList{u("甲 2026"), u("甲 2025")}));
    // A view with no chart yields no points.
    EXPECT_TRUE(ChartDataOf(StatView::NoteStatus, {row("甲", 2026, 1)}).points.isEmpty());
}

} // namespace

} // namespace qm
