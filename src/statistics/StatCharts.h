#pragma once

#include "statistics/StatView.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qm {

enum class StatChartShape {
    Bar,        // one value per category (customers, products, salesmen, vehicles)
    Line,       // one line per series over days or months
    StackedBar, // one bar per name, stacked by month (views 5 and 6)
};

// One category of a chart and its value in each series, in series order.
struct StatChartPoint {
    QString label;
    QList<double> values;
};

struct StatChartData {
    StatChartShape shape = StatChartShape::Bar;
    QString title;                  // the view's caption
    QStringList seriesNames;        // e.g. "销售额", "成本额", "毛利润" or "一月" … "十二月"
    QList<CostColumn> seriesCost;   // per series: drop it when CostVisibility hides it
    QList<StatChartPoint> points;   // categories in drawing order
};

// How many named categories a bar chart shows before the rest is summed
// under "其他".
constexpr int kStatChartTopCount = 15;

// The chart of views 1 to 8 from the rows of their summary (ReadRows of
// SummaryQuery). Bars: by sales, largest first; the 15 largest, then "其他"
// with the rest (a single one left over keeps its name).
// Lines: days or months in order, series sales, cost and gross profit.
// Stacked: names (with the year when rows span several years), the 15
// largest by total then "其他", twelve month series. Views 9 and 10: empty.
StatChartData ChartDataOf(StatView view, const QList<QVariantMap>& summaryRows);

// The same without the series the operator may not see.
StatChartData VisibleChartData(const StatChartData& data, const CostVisibility& visibility);

} // namespace qm
