#include "statistics/ui/StatChartView.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace qm {

StatChartView::StatChartView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(280, 220);
    showData({});
}

QStringList StatChartView::categories() const
{
    QStringList labels;
    for (const StatChartPoint& p : m_data.points)
        labels.append(p.label);
    return labels;
}

void StatChartView::showData(const StatChartData& data)
{
    m_data = data;
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(data.title);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setVisible(data.seriesNames.size() > 1);

    const QStringList labels = categories();
    const int seriesCount = int(data.seriesNames.size());
    if (labels.isEmpty() || seriesCount == 0) {
        chart->legend()->setVisible(false);
        replaceChart(chart); // an empty chart for an empty period
        return;
    }

    auto* axisX = new QBarCategoryAxis;
    axisX->append(labels);
    // Many days do not fit their labels upright.
    if (labels.size() > 12)
        axisX->setLabelsAngle(-60);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    double low = 0, high = 0;
    const auto valueOf = [&](const StatChartPoint& p, int s) { return s < p.values.size() ? p.values.at(s) : 0.0; };

    if (data.shape == StatChartShape::Line) {
        for (int s = 0; s < seriesCount; ++s) {
            auto* line = new QLineSeries;
            line->setName(data.seriesNames.at(s));
            for (int i = 0; i < data.points.size(); ++i) {
                const double v = valueOf(data.points.at(i), s);
                line->append(i, v);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            line->setPointsVisible(data.points.size() < 40);
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
    } else {
        QAbstractBarSeries* bars = data.shape == StatChartShape::StackedBar
                                       ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QBarSeries);
        QList<double> stackHigh(data.points.size(), 0.0), stackLow(data.points.size(), 0.0);
        for (int s = 0; s < seriesCount; ++s) {
            auto* set = new QBarSet(data.seriesNames.at(s));
            for (int i = 0; i < data.points.size(); ++i) {
                const double v = valueOf(data.points.at(i), s);
                set->append(v);
                if (data.shape == StatChartShape::StackedBar) {
                    (v >= 0 ? stackHigh[i] : stackLow[i]) += v;
                } else {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
            bars->append(set);
        }
        for (int i = 0; i < data.points.size(); ++i) {
            high = std::max(high, stackHigh.at(i));
            low = std::min(low, stackLow.at(i));
        }
        chart->addSeries(bars);
        bars->attachAxis(axisX);
        bars->attachAxis(axisY);
    }
    axisY->setRange(low, high > low ? high * 1.05 : low + 1);
    axisY->applyNiceNumbers();
    replaceChart(chart);
}

void StatChartView::replaceChart(QChart* chart)
{
    // The view releases its old chart without deleting it.
    QChart* old = this->chart();
    setChart(chart);
    delete old;
}

} // namespace qm
