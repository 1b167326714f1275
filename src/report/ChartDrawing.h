#pragma once

#include "report/PreparedPage.h"
#include "report/ReportEnums.h"

#include <QList>
#include <QStringList>

namespace qm::report {

// What a chart object shows once its dataset is read.
struct ChartRequest {
    ChartKind kind = ChartKind::Bar;
    QString title;
    bool showLegend = true;
    QStringList categories;
    QList<double> values;
    QRectF rectMm;
};

// Chart objects are drawn by the chart library, which the report core does
// not link: a program that prints chart templates installs it at start
// (InstallChartDrawing in report/charts). Without it a chart object leaves
// an empty drawing in its place.
using ChartDrawer = PagePrimitive (*)(const ChartRequest& request);
void SetChartDrawer(ChartDrawer drawer);
PagePrimitive DrawChart(const ChartRequest& request);

} // namespace qm::report
