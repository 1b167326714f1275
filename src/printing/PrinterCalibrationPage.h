#pragma once

#include "report/PreparedPage.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace qm {

// The page a clerk prints on the pre-printed form to calibrate a printer: a
// grid every 10 mm, a ruler along the top and left edges (a tick every
// millimetre, longer ones every 5 and 10 mm, numbers every 10 mm) and crosses
// at whole millimetres, each labelled with where it belongs. The clerk
// measures from the paper's edges where a cross landed and types the
// difference into the printer's calibration. The page says which printer and
// which calibration it was printed with; the calibration itself is applied
// by the print job, as for every note.
namespace PrinterCalibrationPage {

// The form most notes are printed on, when no template gives a size.
inline const QSizeF kFormSize{241, 139.7};
inline const QString kTitle = QStringLiteral("打印机校准页");

// Where the crosses are (mm from the page's top-left corner): 20 mm in from
// the top-left corner, the centre, 20 mm in from the bottom-right corner.
QList<QPointF> crosses(const QSizeF& paper);
// A cross's label: "(20, 20)".
QString label(const QPointF& cross);

// The paper of a template's first page, as the printer takes it; the form's
// size when the template cannot be read.
QSizeF paperOf(const QByteArray& templateContent);

report::PreparedPage make(const QSizeF& paper, const QString& printer, const QPointF& offset);

} // namespace PrinterCalibrationPage
} // namespace qm
