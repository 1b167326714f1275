#pragma once

#include "report/PreparedPage.h"

#include <QRectF>

#include <vector>

class QPainter;
class QFont;

namespace qm::report {

class ReportObject;
class ReportPage;

// Objects as they stand in the template (texts with their [fields] unfilled),
// drawn through the engine's page drawing so the design page breaks lines and
// spreads text as the printed page does. The designer's page and its
// calibration sheet both come from here.
namespace DesignerPainter {

// The drawing of one object placed at `rect` (mm). Fields the designer cannot
// fill (pictures from a dataset, charts) show as a marked box with a caption;
// a bar code shows a sample symbol of its kind.
std::vector<PagePrimitive> primitivesFor(const ReportObject& object, const QRectF& rect);
// The whole designed page: bands stacked from the top margin with their
// visible objects, as primitives on a prepared page of the sheet's size.
PreparedPage designPage(const ReportPage& page);

// Draws one object in a painter whose units are millimetres.
void paintObject(QPainter& painter, const ReportObject& object, const QRectF& rect);
// Text in a millimetre rectangle with a font given in points, whatever the
// device's resolution (band captions and other designer marks).
void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, int flags);
QString defaultFontFamily();

} // namespace DesignerPainter
} // namespace qm::report
