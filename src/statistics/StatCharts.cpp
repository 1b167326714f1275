#include "statistics/StatCharts.h"

#include "statistics/StatQueries.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace qm {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QString others()
{
    return u("其他");
}

// The categories by their first value, largest first; past the fifteenth,
// one "其他" holds the rest summed series by series. Ties keep the summary's
// order.
QList<StatChartPoint> topWithOthers(QList<StatChartPoint> points)
{
    std::stable_sort(points.begin(), points.end(), [](const StatChartPoint& a, const StatChartPoint& b) {
        return a.values.value(0) > b.values.value(0);
    });
    // One category left over is shown by its own name.
    if (points.size() <= kStatChartTopCount + 1)
        return points;
    StatChartPoint rest{others(), QList<double>(points.first().values.size(), 0.0)};
    for (int i = kStatChartTopCount; i < points.size(); ++i)
        for (int s = 0; s < rest.values.size(); ++s)
            rest.values[s] += points.at(i).values.value(s);
    points.resize(kStatChartTopCount);
    points << rest;
    return points;
}

QString labelOf(const QVariant& value)
{
    const QString text = value.toString();
    return text.isEmpty() ? u("(空)") : text;
}

StatChartData bars(StatView view, const QList<QVariantMap>& rows, const QString& labelField)
{
    StatChartData data;
    data.shape = StatChartShape::Bar;
    data.seriesNames = {u("销售额")};
    data.seriesCost = {CostColumn::None};
    QList<StatChartPoint> points;
    for (const QVariantMap& row : rows) {
        QString label = labelOf(row.value(labelField));
        if (view == StatView::Product) {
            const QString spec = row.value(QStringLiteral("spec")).toString();
            if (!spec.isEmpty())
                label += QLatin1Char(' ') + spec;
        }
        points << StatChartPoint{label, {row.value(QStringLiteral("zje")).toDouble()}};
    }
    data.points = topWithOthers(points);
    return data;
}

StatChartData lines(const QList<QVariantMap>& rows, const QString& keyField, bool days)
{
    StatChartData data;
    data.shape = StatChartShape::Line;
    data.seriesNames = {u("销售额"), u("成本额"), u("毛利润")};
    data.seriesCost = {CostColumn::None, CostColumn::Cost, CostColumn::Profit};
    for (const QVariantMap& row : rows) {
        QString label = row.value(keyField).toString();
        if (days)
            label = SummaryRowKey(StatView::Day, row);
        data.points << StatChartPoint{label,
                                      {row.value(u("销售额")).toDouble(), row.value(u("成本额")).toDouble(),
                                       row.value(u("毛利润")).toDouble()}};
    }
    return data;
}

StatChartData stackedMonths(const QList<QVariantMap>& rows, const QString& nameField)
{
    StatChartData data;
    data.shape = StatChartShape::StackedBar;
    const char* const months[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                  "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (const char* m : months) {
        data.seriesNames << u(m);
        data.seriesCost << CostColumn::None;
    }
    QSet<int> years;
    for (const QVariantMap& row : rows)
        years.insert(row.value(u("年份")).toInt());
    QList<StatChartPoint> points;
    QList<double> totals;
    for (const QVariantMap& row : rows) {
        QString label = labelOf(row.value(nameField));
        if (years.size() > 1)
            label += QLatin1Char(' ') + row.value(u("年份")).toString();
        StatChartPoint p{label, {}};
        for (const char* m : months)
            p.values << row.value(u(m)).toDouble();
        points << p;
        totals << row.value(u("总金额")).toDouble();
    }
    // Rank by the yearly total, which the month values add up to.
    QList<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return totals.at(a) > totals.at(b); });
    StatChartPoint rest{others(), QList<double>(12, 0.0)};
    for (int i = 0; i < order.size(); ++i) {
        const StatChartPoint& p = points.at(order.at(i));
        if (i < kStatChartTopCount || order.size() == kStatChartTopCount + 1) {
            data.points << p;
            continue;
        }
        for (int s = 0; s < 12; ++s)
            rest.values[s] += p.values.value(s);
    }
    if (order.size() > kStatChartTopCount + 1)
        data.points << rest;
    return data;
}

} // namespace

StatChartData ChartDataOf(StatView view, const QList<QVariantMap>& rows)
{
    StatChartData data;
    switch (view) {
    case StatView::Customer:
        data = bars(view, rows, QStringLiteral("clientname"));
        break;
    case StatView::Product:
        data = bars(view, rows, QStringLiteral("itemname"));
        break;
    case StatView::Salesman:
        data = bars(view, rows, QStringLiteral("handman"));
        break;
    case StatView::Vehicle:
        data = bars(view, rows, QStringLiteral("CarNumber"));
        break;
    case StatView::CustomerMonths:
        data = stackedMonths(rows, u("客户名称"));
        break;
    case StatView::SalesmanMonths:
        data = stackedMonths(rows, u("业务员"));
        break;
    case StatView::Day:
        data = lines(rows, u("日期"), true);
        break;
    case StatView::Month:
        data = lines(rows, u("月份"), false);
        break;
    case StatView::CustomerStatus:
    case StatView::NoteStatus:
        break;
    }
    data.title = StatViewInfoOf(view).caption;
    return data;
}

StatChartData VisibleChartData(const StatChartData& data, const CostVisibility& visibility)
{
    StatChartData shown = data;
    shown.seriesNames.clear();
    shown.seriesCost.clear();
    QList<int> kept;
    for (int s = 0; s < data.seriesNames.size(); ++s) {
        if (!visibility.shows(data.seriesCost.value(s)))
            continue;
        kept << s;
        shown.seriesNames << data.seriesNames.at(s);
        shown.seriesCost << data.seriesCost.at(s);
    }
    for (StatChartPoint& p : shown.points) {
        QList<double> values;
        for (int s : kept)
            values << p.values.value(s);
        p.values = values;
    }
    return shown;
}

} // namespace qm
