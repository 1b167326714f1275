#pragma once

#include "report/PreparedPage.h"

#include <QList>
#include <QStringList>

namespace qm::report {

// A chart (bars, a line or a pie over categories) drawn once into a vector
// drawing that every output replays at its own resolution. Needs a
// QApplication (the chart classes are graphics widgets); without one the
// item is left empty and draws nothing.
PagePrimitive MakeChart(ChartKind kind, const QString& title, bool showLegend, const QStringList& categories,
                        const QList<double>& values, const QRectF& rectMm);

} // namespace qm::report
