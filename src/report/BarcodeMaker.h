#pragma once

#include "report/PreparedPage.h"

#include <QString>

#include <vector>

namespace qm::report {

// A bar code laid out for a box: bars and modules as filled shapes, the
// human-readable digits as text items; both relative to the box's top-left
// corner, in millimetres. Linear symbols fill the box; a QR code stays square
// and centred.
struct BarcodeDrawing {
    QPainterPath path;
    std::vector<PagePrimitive> texts;
    QString error; // set (and nothing to draw) when the data cannot be encoded
    bool isEmpty() const { return path.isEmpty(); }
};

BarcodeDrawing MakeBarcode(BarcodeKind kind, const QString& data, const QSizeF& boxMm, bool showText,
                           const QColor& color);

// The primitives of a bar code placed at the box (an empty list when it cannot be encoded).
std::vector<PagePrimitive> PlaceBarcode(const BarcodeDrawing& drawing, const QRectF& box, const QColor& color,
                                        const QString& objectName = {});

} // namespace qm::report
