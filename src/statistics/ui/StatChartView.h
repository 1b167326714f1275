#pragma once

#include "statistics/StatCharts.h"

#include <QChartView>
#include <QStringList>

namespace qm {

// The chart beside a view's summary: bars for customers, products,
// salesmen and vehicles, lines for days and months, bars stacked by month
// for the per-year views. It draws what it is given: the window hands it the
// rows the summary grid shows, without the series the operator may not see.
class StatChartView : public QChartView {
    Q_OBJECT
public:
    explicit StatChartView(QWidget* parent = nullptr);

    void showData(const StatChartData& data);
    const StatChartData& data() const { return m_data; }
    // The categories along the axis, in drawing order (tests, the gallery).
    QStringList categories() const;
    QStringList seriesNames() const { return m_data.seriesNames; }

private:
    void replaceChart(QChart* chart);

    StatChartData m_data;
};

} // namespace qm
