#include "report/charts/ChartMaker.h"

#include "report/PagePainter.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qm::report {

void InstallChartDrawing()
{
    SetChartDrawer(&MakeChart);
}

std::unique_ptr<QGuiApplication> MakeChartApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

PagePrimitive MakeChart(const ChartRequest& request)
{
    const ChartKind kind = request.kind;
    const QString& title = request.title;
    const bool showLegend = request.showLegend;
    const QStringList& categories = request.categories;
    const QList<double>& values = request.values;
    const QRectF& rectMm = request.rectMm;
    PagePrimitive item;
    item.kind = PagePrimitive::Kind::Drawing;
    item.rect = rectMm;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || rectMm.isEmpty())
        return item;

    // Recorded at 96 units per inch, the size chart fonts and margins are made for.
    const QSizeF size(rectMm.width() / 25.4 * 96, rectMm.height() / 25.4 * 96);
    const QFont font(PagePainter::defaultFontFamily(), 9);

    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setTitle(title);
    chart->setTitleFont(QFont(PagePainter::defaultFontFamily(), 11, QFont::Bold));
    chart->legend()->setVisible(showLegend);
    chart->legend()->setFont(font);
    chart->setMargins(QMargins(4, 4, 4, 4));

    const int n = int(std::min(categories.size(), values.size()));
    if (kind == ChartKind::Pie) {
        auto* series = new QPieSeries;
        for (int i = 0; i < n; ++i)
            series->append(categories[i], values[i]);
        chart->addSeries(series);
    } else {
        auto* axisX = new QBarCategoryAxis;
        axisX->append(categories.mid(0, n));
        axisX->setLabelsFont(font);
        auto* axisY = new QValueAxis;
        axisY->setLabelsFont(font);
        double low = 0, high = 0;
        for (int i = 0; i < n; ++i) {
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
        }
        axisY->setRange(low, high > low ? high * 1.05 : low + 1);
        // Ticks on round figures, written without decimals: 1,600,000 and
        // not 1609366.8.
        axisY->applyNiceNumbers();
        const double step = (axisY->max() - axisY->min()) / std::max(1, axisY->tickCount() - 1);
        const int decimals = step >= 1 ? 0 : std::min(6, int(std::ceil(-std::log10(step) - 1e-9)));
        axisY->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        if (kind == ChartKind::Bar) {
            auto* set = new QBarSet(title);
            for (int i = 0; i < n; ++i)
                set->append(values[i]);
            auto* series = new QBarSeries;
            series->append(set);
            chart->addSeries(series);
            series->attachAxis(axisX);
            series->attachAxis(axisY);
        } else {
            auto* series = new QLineSeries;
            series->setName(title);
            for (int i = 0; i < n; ++i)
                series->append(i + 0.5, values[i]);
            chart->addSeries(series);
            // A category axis places category i over [i, i + 1).
            series->attachAxis(axisX);
            series->attachAxis(axisY);
        }
    }

    QGraphicsScene scene;
    scene.addItem(chart); // the scene owns the chart
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(QRectF(QPointF(0, 0), size));

    QPainter painter(&item.drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    painter.end();
    item.drawingSize = size;
    return item;
}

} // namespace qm::report
