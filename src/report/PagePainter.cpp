#include "report/PagePainter.h"

#include "report/TextBoxLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qm::report {

namespace {

constexpr double U = PagePainter::LayoutUnitsPerMm;
// Text keeps this distance from the left and right edges of its box, so it
// does not touch the border lines of a table cell.
constexpr double TextPaddingMm = 0.3;
// What a line may overrun its box by and still count as inside it.
constexpr double SlackMm = 0.05;

Qt::PenStyle QtStyle(LineStyle style)
{
    switch (style) {
    case LineStyle::Dash: return Qt::DashLine;
    case LineStyle::Dot: return Qt::DotLine;
    case LineStyle::DashDot: return Qt::DashDotLine;
    case LineStyle::Solid:
    case LineStyle::Double: return Qt::SolidLine;
    }
    return Qt::SolidLine;
}

QPen QtPen(const PagePen& pen, double widthFactor = 1.0)
{
    QPen p(pen.color, pen.width * widthFactor, QtStyle(pen.style), Qt::FlatCap, Qt::MiterJoin);
    return p;
}

void StrokeLine(QPainter& painter, const QPointF& a, const QPointF& b, const PagePen& pen)
{
    if (pen.width <= 0 || pen.color.alpha() == 0)
        return;
    if (pen.style != LineStyle::Double) {
        painter.setPen(QtPen(pen));
        painter.drawLine(a, b);
        return;
    }
    // Two strokes of a third of the width each, a third apart.
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (length <= 0)
        return;
    const QPointF normal(-d.y() / length * pen.width / 3, d.x() / length * pen.width / 3);
    painter.setPen(QtPen(pen, 1.0 / 3));
    painter.drawLine(a + normal, b + normal);
    painter.drawLine(a - normal, b - normal);
}

// Lines of one pen, stroked together.
void StrokeLines(QPainter& painter, const QLineF* lines, int count, const PagePen& pen)
{
    if (pen.width <= 0 || pen.color.alpha() == 0)
        return;
    if (pen.style == LineStyle::Double) {
        for (int i = 0; i < count; ++i)
            StrokeLine(painter, lines[i].p1(), lines[i].p2(), pen);
        return;
    }
    painter.setPen(QtPen(pen));
    painter.drawLines(lines, count);
}

// The bars of a bar code when its path is made of upright rectangles only
// (a path may also hold the dots of a 2-D code): a PDF writes a rectangle
// as one short operator, a path as five points. Empty otherwise.
QVector<QRectF> BarRects(const QPainterPath& path)
{
    QVector<QRectF> bars;
    const int n = path.elementCount();
    if (n == 0 || n % 5 != 0)
        return {};
    bars.reserve(n / 5);
    for (int i = 0; i < n; i += 5) {
        const QPainterPath::Element a = path.elementAt(i), b = path.elementAt(i + 1), c = path.elementAt(i + 2),
                                    d = path.elementAt(i + 3), e = path.elementAt(i + 4);
        if (!a.isMoveTo() || !b.isLineTo() || !c.isLineTo() || !d.isLineTo() || !e.isLineTo())
            return {};
        if (b.y != a.y || c.x != b.x || d.y != c.y || d.x != a.x || e.x != a.x || e.y != a.y)
            return {};
        bars.append(QRectF(QPointF(a.x, a.y), QPointF(c.x, c.y)).normalized());
    }
    return bars;
}

void PaintBarcode(QPainter& painter, const PagePrimitive& item)
{
    const QVector<QRectF> bars = BarRects(item.path);
    if (bars.isEmpty()) {
        painter.fillPath(item.path, item.color);
        return;
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(item.color);
    painter.drawRects(bars);
    painter.restore();
}

void PaintRect(QPainter& painter, const PagePrimitive& item)
{
    const QRectF r = item.rect.normalized();
    const bool stroke = item.pen.width > 0 && item.pen.color.alpha() != 0;
    if (item.fill.alpha() != 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(item.fill);
        if (item.cornerRadius > 0)
            painter.drawRoundedRect(r, item.cornerRadius, item.cornerRadius);
        else
            painter.drawRect(r);
    }
    if (!stroke)
        return;
    painter.setBrush(Qt::NoBrush);
    auto outline = [&](const QRectF& rect, double factor) {
        painter.setPen(QtPen(item.pen, factor));
        if (item.cornerRadius > 0)
            painter.drawRoundedRect(rect, item.cornerRadius, item.cornerRadius);
        else
            painter.drawRect(rect);
    };
    if (item.pen.style == LineStyle::Double) {
        const double w = item.pen.width / 3;
        outline(r.adjusted(-w, -w, w, w), 1.0 / 3);
        outline(r.adjusted(w, w, -w, -w), 1.0 / 3);
    } else {
        outline(r, 1.0);
    }
}

// The characters of a line set evenly from the left edge to the right edge.
void DrawSpreadLine(QPainter& painter, const QString& text, const QFont& font, double x0, double width, double baseline)
{
    QString trimmed = text;
    while (!trimmed.isEmpty() && (trimmed.back().isSpace() || trimmed.back() == QChar::LineSeparator))
        trimmed.chop(1);
    QStringList chars;
    for (int i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i].isHighSurrogate() && i + 1 < trimmed.size()) {
            chars.append(trimmed.mid(i, 2));
            ++i;
        } else {
            chars.append(QString(trimmed[i]));
        }
    }
    if (chars.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    QList<double> advances;
    double total = 0;
    for (const QString& c : chars) {
        advances.append(metrics.horizontalAdvance(c));
        total += advances.back();
    }
    painter.setFont(font);
    if (chars.size() == 1) {
        painter.drawText(QPointF(x0 + (width - total) / 2, baseline), chars.front());
        return;
    }
    const double gap = (width - total) / (chars.size() - 1);
    double x = x0;
    for (int i = 0; i < chars.size(); ++i) {
        painter.drawText(QPointF(x, baseline), chars[i]);
        x += advances[i] + gap;
    }
}

// A text item as drawn: its box along the text (a quarter turn swaps width
// and height), the layout of its text, and the lines that show.
struct TextBox {
    QSizeF box;             // mm
    double innerWidth = 0;  // layout units
    double innerHeight = 0; // layout units
    std::shared_ptr<const LaidText> laid;
    int shown = 0; // lines within the box's height
};

TextBox MeasureBox(const PagePrimitive& item, const PageFont& font)
{
    const QRectF r = item.rect.normalized();
    const int quarter = ((item.rotation % 360) + 360) % 360;
    const bool turned = (quarter > 45 && quarter < 135) || (quarter > 225 && quarter < 315);
    TextBox t;
    t.box = turned ? r.size().transposed() : r.size();
    t.innerWidth = std::max(0.0, t.box.width() - 2 * TextPaddingMm) * U;
    t.innerHeight = t.box.height() * U;
    t.laid = LayOutText(item.text, font, t.innerWidth, item.wordWrap, item.hAlign);

    // The lines within the box's height.
    const QTextLayout& layout = t.laid->layout;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const double bottom = line.y() + line.height();
        if (i > 0 && bottom > t.innerHeight + SlackMm * U)
            break;
        t.shown = i + 1;
    }
    return t;
}

// A line that may not wrap and is wider than its box.
bool RunsOver(const PagePrimitive& item, const TextBox& t)
{
    return !item.wordWrap && t.laid->layout.maximumWidth() > t.innerWidth + SlackMm * U;
}

bool Fits(const PagePrimitive& item, const PageFont& font)
{
    if (item.text.isEmpty())
        return true;
    const TextBox t = MeasureBox(item, font);
    if (t.shown < t.laid->layout.lineCount() || RunsOver(item, t))
        return false;
    // Wrapped text breaks anywhere, so only a character wider than the box sticks out.
    return !item.wordWrap || t.laid->naturalWidth <= t.innerWidth + SlackMm * U;
}

// Text boxes are drawn in layout units, with `units` the painter's transform
// scaled from millimetres to them. The transform and the pen are changed only
// when they must be: a PDF writes the painter's state out again at every
// change, and from one cell of a form to the next neither need change.
void PaintText(QPainter& painter, const PagePrimitive& item, const QTransform& units)
{
    const QRectF r = item.rect.normalized();
    const QRectF box(r.topLeft() * U, r.size() * U);
    if (painter.transform() != units)
        painter.setTransform(units);
    if (item.fill.alpha() != 0)
        painter.fillRect(box, item.fill);

    if (!item.text.isEmpty()) {
        const TextBox t = MeasureBox(item, item.font);
        const QTextLayout& layout = t.laid->layout;

        // The painter's state is saved whole only when a font is set.
        const bool saved = item.hAlign == HAlign::Spread;
        if (saved)
            painter.save();
        // The text's own coordinates start from the box's centre, turned with the text.
        QPointF centre = box.center();
        if (item.rotation != 0) {
            QTransform turned = units;
            turned.translate(centre.x(), centre.y());
            turned.rotate(-item.rotation);
            painter.setTransform(turned);
            centre = QPointF(0, 0);
        }
        const QPointF origin = centre + QPointF(-t.box.width() * U / 2 + TextPaddingMm * U, -t.innerHeight / 2);

        // Every line is drawn, also those beyond the box: the fill made the
        // text as small as it may be, and a figure left out or cut is worse
        // on a delivery note than one that runs over a line.
        double dy = 0;
        if (item.vAlign == VAlign::Center)
            dy = (t.innerHeight - t.laid->height) / 2;
        else if (item.vAlign == VAlign::Bottom)
            dy = t.innerHeight - t.laid->height;

        // Text takes only the colour of the pen: a border pen of that colour serves.
        if (painter.pen().color() != item.color || painter.pen().style() == Qt::NoPen)
            painter.setPen(item.color);
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const QPointF at = origin + QPointF(0, dy);
            if (item.hAlign == HAlign::Spread && layout.text().mid(line.textStart(), line.textLength()).trimmed().size() > 0) {
                DrawSpreadLine(painter, layout.text().mid(line.textStart(), line.textLength()),
                               PagePainter::layoutFont(item.font), at.x(), t.innerWidth, at.y() + line.y() + line.ascent());
            } else {
                line.draw(&painter, at);
            }
        }
        if (saved)
            painter.restore();
    }

    if (item.borders != NoBorder) {
        if (painter.transform() != units)
            painter.setTransform(units);
        QLineF sides[4];
        int count = 0;
        if (item.borders & BorderLeft)
            sides[count++] = QLineF(box.topLeft(), box.bottomLeft());
        if (item.borders & BorderTop)
            sides[count++] = QLineF(box.topLeft(), box.topRight());
        if (item.borders & BorderRight)
            sides[count++] = QLineF(box.topRight(), box.bottomRight());
        if (item.borders & BorderBottom)
            sides[count++] = QLineF(box.bottomLeft(), box.bottomRight());
        StrokeLines(painter, sides, count, PagePen{item.pen.width * U, item.pen.color, item.pen.style});
    }
}

void PaintPicture(QPainter& painter, const PagePrimitive& item)
{
    if (item.image.isNull())
        return;
    const QRectF r = item.rect.normalized();
    const QSizeF imageSize = item.image.size();
    switch (item.scaling) {
    case PictureScaling::Stretch:
        painter.drawImage(r, item.image);
        break;
    case PictureScaling::KeepAspect: {
        const QSizeF fitted = imageSize.scaled(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.x() + (r.width() - fitted.width()) / 2, r.y() + (r.height() - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, item.image);
        break;
    }
    case PictureScaling::Center: {
        // At the picture's own resolution (96 dpi when it does not say).
        const double dpmX = item.image.dotsPerMeterX() > 0 ? item.image.dotsPerMeterX() : 96 / 0.0254;
        const double dpmY = item.image.dotsPerMeterY() > 0 ? item.image.dotsPerMeterY() : 96 / 0.0254;
        const QSizeF natural(imageSize.width() / dpmX * 1000, imageSize.height() / dpmY * 1000);
        const QRectF target(r.center().x() - natural.width() / 2, r.center().y() - natural.height() / 2,
                            natural.width(), natural.height());
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        painter.drawImage(target, item.image);
        painter.restore();
        break;
    }
    }
}

void PaintCheckBox(QPainter& painter, const PagePrimitive& item)
{
    const QRectF r = item.rect.normalized();
    painter.setBrush(Qt::NoBrush);
    if (item.showFrame && item.pen.width > 0) {
        painter.setPen(QtPen(item.pen));
        painter.drawRect(r);
    }
    if (!item.checked)
        return;
    const double side = std::min(r.width(), r.height());
    QPen mark(item.pen.color, std::max(item.pen.width, side / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    const QRectF s(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    if (item.checkStyle == CheckStyle::Tick) {
        const QPointF points[3] = {{s.left() + side * 0.2, s.top() + side * 0.52},
                                   {s.left() + side * 0.42, s.top() + side * 0.75},
                                   {s.left() + side * 0.8, s.top() + side * 0.25}};
        painter.drawPolyline(points, 3);
    } else {
        const QRectF inner = s.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
        painter.drawLine(inner.topLeft(), inner.bottomRight());
        painter.drawLine(inner.bottomLeft(), inner.topRight());
    }
}

void PaintDrawing(QPainter& painter, const PagePrimitive& item)
{
    if (item.drawing.isNull() || item.drawingSize.isEmpty())
        return;
    const QRectF r = item.rect.normalized();
    painter.save();
    painter.translate(r.topLeft());
    painter.scale(r.width() / item.drawingSize.width(), r.height() / item.drawingSize.height());
    // A recorded drawing plays back scaled by the device's resolution over
    // its own; the page's coordinates already carry the device's scale.
    if (const QPaintDevice* device = painter.device()) {
        painter.scale(double(item.drawing.logicalDpiX()) / device->logicalDpiX(),
                      double(item.drawing.logicalDpiY()) / device->logicalDpiY());
    }
    painter.drawPicture(QPointF(0, 0), item.drawing);
    painter.restore();
}

} // namespace

QFont PagePainter::layoutFont(const PageFont& font)
{
    return LayoutFont(font);
}

QString PagePainter::defaultFontFamily()
{
    return ResolveFontFamily(QString());
}

QTransform PagePainter::mmToDevice(double dpiX, double dpiY)
{
    return QTransform::fromScale(dpiX / 25.4, dpiY / 25.4);
}

void PagePainter::paintItem(QPainter& painter, const PagePrimitive& item)
{
    switch (item.kind) {
    case PagePrimitive::Kind::Text: {
        painter.save();
        PaintText(painter, item, QTransform::fromScale(1.0 / U, 1.0 / U) * painter.transform());
        painter.restore();
        break;
    }
    case PagePrimitive::Kind::Line: StrokeLine(painter, item.rect.topLeft(), item.rect.bottomRight(), item.pen); break;
    case PagePrimitive::Kind::Rect: PaintRect(painter, item); break;
    case PagePrimitive::Kind::Picture: PaintPicture(painter, item); break;
    case PagePrimitive::Kind::Barcode: PaintBarcode(painter, item); break;
    case PagePrimitive::Kind::CheckBox: PaintCheckBox(painter, item); break;
    case PagePrimitive::Kind::Drawing: PaintDrawing(painter, item); break;
    }
}

void PagePainter::paint(QPainter& painter, const PreparedPage& page, const PagePaintOptions& options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF sheet(QPointF(0, 0), page.size);
    if (options.fillWhite)
        painter.fillRect(sheet, Qt::white);
    painter.translate(options.offset);
    if (options.drawBackground && !page.background.isNull())
        painter.drawImage(sheet, page.background);
    const QTransform mm = painter.transform();
    const QTransform units = QTransform::fromScale(1.0 / U, 1.0 / U) * mm;
    for (const PagePrimitive& item : page.items) {
        if (item.kind == PagePrimitive::Kind::Text) {
            PaintText(painter, item, units);
            continue;
        }
        if (painter.transform() != mm)
            painter.setTransform(mm);
        paintItem(painter, item);
    }
    painter.restore();
}

void PagePainter::paint(QPainter& painter, const PreparedPage& page, const QRectF& target, const PagePaintOptions& options)
{
    if (page.size.isEmpty() || target.isEmpty())
        return;
    const double scale = std::min(target.width() / page.size.width(), target.height() / page.size.height());
    painter.save();
    painter.translate(target.x() + (target.width() - page.size.width() * scale) / 2,
                      target.y() + (target.height() - page.size.height() * scale) / 2);
    painter.scale(scale, scale);
    paint(painter, page, options);
    painter.restore();
}

QStringList PagePainter::textLines(const PagePrimitive& text)
{
    const TextBox box = MeasureBox(text, text.font);
    const QTextLayout& layout = box.laid->layout;
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        QString part = layout.text().mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator))
            part.chop(1);
        lines.append(part);
    }
    return lines;
}

QSizeF PagePainter::measureText(const QString& text, const PageFont& font, double widthMm, bool wordWrap)
{
    const auto laid = LayOutText(text, font, std::max(0.0, widthMm - 2 * TextPaddingMm) * U, wordWrap, HAlign::Left);
    return {laid->naturalWidth / U + 2 * TextPaddingMm, laid->height / U};
}

bool PagePainter::textFits(const PagePrimitive& text)
{
    return Fits(text, text.font);
}

PagePainter::TextFit PagePainter::fitText(const PagePrimitive& text, double minPointSize)
{
    TextFit fit{text.font.pointSize, text.wordWrap, false};
    if (text.text.isEmpty() || Fits(text, text.font))
        return fit;
    const double floor = std::min(std::max(minPointSize, 1.0), text.font.pointSize);
    PagePrimitive trial = text;
    // The largest size that fits, from the text's own down to the floor.
    auto largestFitting = [&](bool wordWrap) -> std::optional<double> {
        trial.wordWrap = wordWrap;
        for (double size = text.font.pointSize;; size = std::max(floor, size - 0.5)) {
            trial.font.pointSize = size;
            if (Fits(trial, trial.font))
                return size;
            if (size <= floor)
                return std::nullopt;
        }
    };
    if (const auto size = largestFitting(text.wordWrap)) {
        fit.pointSize = *size;
        return fit;
    }
    fit.wordWrap = true;
    if (!text.wordWrap)
        if (const auto size = largestFitting(true)) {
            fit.pointSize = *size;
            return fit;
        }
    fit.pointSize = floor;
    fit.overflowed = true;
    return fit;
}

} // namespace qm::report
