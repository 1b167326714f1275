/*
 * Turns bar code data into millimetre shapes from zint's vector output. MakeBarcode encodes the
 * trimmed text and scales every rectangle, hexagon and filled circle into one QPainterPath sized
 * to the box. It also turns zint's strings into text primitives. PlaceBarcode then moves that
 * box-relative drawing to a page position: first one Barcode primitive for the bars, then the
 * texts. A failure sets error text and leaves the path empty.
 */
#include "report/BarcodeMaker.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace qm::report {

namespace {

// Lets unique_ptr free the zint symbol on every return path below.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// An unlisted kind falls back to Code 128.
int Symbology(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::Code128: return BARCODE_CODE128;
    case BarcodeKind::Ean13: return BARCODE_EANX;
    case BarcodeKind::QrCode: return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

} // namespace

BarcodeDrawing MakeBarcode(BarcodeKind kind, const QString& data, const QSizeF& boxMm, bool showText,
                           const QColor& color)
{
    BarcodeDrawing result;
    const QString trimmed = data.trimmed();
    if (trimmed.isEmpty() || boxMm.isEmpty()) {
        result.error = QStringLiteral("条码内容为空");
        return result;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        result.error = QStringLiteral("条码生成失败");
        return result;
    }
    symbol->symbology = Symbology(kind);
    symbol->input_mode = UNICODE_MODE;
    // Human-readable text is asked for only on linear codes, and only when showText is set.
    symbol->show_hrt = showText && kind != BarcodeKind::QrCode ? 1 : 0;
    symbol->scale = 1;
    const QByteArray utf8 = trimmed.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                                     int(utf8.size()), 0);
    // Return codes below ZINT_ERROR are warnings and still give usable output. Otherwise errtxt
    // carries zint's message.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        result.error = QString::fromUtf8(symbol->errtxt);
        return result;
    }
    const zint_vector* vector = symbol->vector;
    if (vector->width <= 0 || vector->height <= 0) {
        result.error = QStringLiteral("条码生成失败");
        return result;
    }
    // Converts zint units to millimetres on each axis: a 40×15 mm box over an 80×30 symbol gives
    // 0.5 on both.
    double sx = boxMm.width() / vector->width;
    double sy = boxMm.height() / vector->height;
    double ox = 0, oy = 0;
    if (kind == BarcodeKind::QrCode) {
        // Modules must stay square for a reader.
        const double s = std::min(sx, sy);
        sx = sy = s;
        // Example: a 30×20 box over a 25×25 QR symbol gives s = 0.8, a 20 mm square, ox = 5 and oy
        // = 0.
        ox = (boxMm.width() - vector->width * s) / 2;
        oy = (boxMm.height() - vector->height * s) / 2;
    }
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
        // Colour 8 is white: zint marks gaps inside some symbols this way.
        if (r->colour == 8)
            continue;
        result.path.addRect(QRectF(ox + r->x * sx, oy + r->y * sy, r->width * sx, r->height * sy));
    }
    for (const zint_vector_hexagon* h = vector->hexagons; h; h = h->next) {
        const double radius = h->diameter / 2;
        result.path.addEllipse(QPointF(ox + h->x * sx, oy + h->y * sy), radius * sx, radius * sy);
    }
    for (const zint_vector_circle* c = vector->circles; c; c = c->next) {
        // Only circles with colour 0 are drawn.
        if (c->colour)
            continue;
        const double radius = c->diameter / 2;
        result.path.addEllipse(QPointF(ox + c->x * sx, oy + c->y * sy), radius * sx, radius * sy);
    }
    // Winding fill keeps overlapping shapes solid instead of cancelling them out.
    result.path.setFillRule(Qt::WindingFill);
    for (const zint_vector_string* s = vector->strings; s; s = s->next) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        const double size = s->fsize * sy; // mm
        // When zint gives no width, it is estimated as 0.62 of the font size per character.
        const double width = (s->width > 0 ? s->width : s->fsize * s->length * 0.62) * sx;
        double left = ox + s->x * sx - width / 2;
        HAlign align = HAlign::Center;
        // halign 1 anchors x at the left edge and 2 at the right edge; any other value centres the
        // text on x.
        if (s->halign == 1) {
            left = ox + s->x * sx;
            align = HAlign::Left;
        } else if (s->halign == 2) {
            left = ox + s->x * sx - width;
            align = HAlign::Right;
        }
        // zint places the baseline at y; the box spans one text height above it.
        PageFont font;
        // Converts millimetres to points at 72 per inch, then scales by 0.9: 3.5 mm gives about
        // 8.9 pt. The size never goes below 1 pt.
        font.pointSize = std::max(1.0, size / 25.4 * 72.0 * 0.9);
        // The box starts 1.05 text heights above the baseline, is 1.45 heights tall, and has 1 mm
        // spare on each side.
        PagePrimitive item = PagePrimitive::makeText(QRectF(left - 1, oy + s->y * sy - size * 1.05, width + 2, size * 1.45),
                                                     text, font);
        item.hAlign = align;
        item.vAlign = VAlign::Center;
        item.wordWrap = false;
        item.color = color;
        result.texts.push_back(std::move(item));
    }
    // A symbol that yields no shapes counts as failed even though encoding succeeded.
    if (result.path.isEmpty())
        result.error = QStringLiteral("条码生成失败");
    return result;
}

std::vector<PagePrimitive> PlaceBarcode(const BarcodeDrawing& drawing, const QRectF& box, const QColor& color,
                                        const QString& objectName)
{
    std::vector<PagePrimitive> items;
    // An empty drawing yields no primitives at all, not even its texts.
    if (drawing.isEmpty())
        return items;
    PagePrimitive bars;
    bars.kind = PagePrimitive::Kind::Barcode;
    bars.rect = box;
    // Shifting by the box's top-left turns the drawing's box-relative millimetres into page
    // coordinates. The texts below get the same shift.
    bars.path = drawing.path.translated(box.topLeft());
    bars.color = color;
    bars.objectName = objectName;
    items.push_back(std::move(bars));
    for (const PagePrimitive& text : drawing.texts) {
        PagePrimitive placed = text;
        placed.rect.translate(box.topLeft());
        placed.objectName = objectName;
        items.push_back(std::move(placed));
    }
    return items;
}

} // namespace qm::report
