#include "report/PagePainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace qm::report {

namespace {

constexpr double U = PagePainter::LayoutUnitsPerMm;
// Text keeps this distance from the left and right edges of its box, so it
// does not touch the border lines of a table cell.
constexpr double TextPaddingMm = 0.3;

struct FontCache {
    QMutex mutex;
    QHash<QString, QString> resolved; // asked family → installed family
    QString fallback;
};

FontCache& Fonts()
{
    static FontCache cache;
    return cache;
}

QString ResolveFamily(const QString& family)
{
    FontCache& cache = Fonts();
    QMutexLocker lock(&cache.mutex);
    if (cache.fallback.isEmpty()) {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : {"Noto Sans CJK SC", "Noto Serif CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"}) {
            if (installed.contains(QLatin1String(candidate))) {
                cache.fallback = QLatin1String(candidate);
                break;
            }
        }
        if (cache.fallback.isEmpty()) {
            for (const QString& f : installed) {
                if (QFontDatabase::writingSystems(f).contains(QFontDatabase::SimplifiedChinese)) {
                    cache.fallback = f;
                    break;
                }
            }
        }
        if (cache.fallback.isEmpty())
            cache.fallback = QFont().defaultFamily();
    }
    if (family.isEmpty())
        return cache.fallback;
    auto it = cache.resolved.constFind(family);
    if (it != cache.resolved.cend())
        return *it;
    const QString result = QFontDatabase::hasFamily(family) ? family : cache.fallback;
    cache.resolved.insert(family, result);
    return result;
}

// A laid-out text box in layout units, its lines positioned inside the box.
struct LaidText {
    QTextLayout layout;
    double height = 0;      // of all lines
    double naturalWidth = 0;
};

void LayOut(LaidText& laid, const QString& text, const QFont& font, double widthUnits, bool wordWrap, HAlign align)
{
    QString prepared = text;
    prepared.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    prepared.replace(u'\n', QChar::LineSeparator);
    laid.layout.setText(prepared);
    laid.layout.setFont(font);
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    switch (align) {
    case HAlign::Left:
    case HAlign::Spread: option.setAlignment(Qt::AlignLeft); break;
    case HAlign::Center: option.setAlignment(Qt::AlignHCenter); break;
    case HAlign::Right: option.setAlignment(Qt::AlignRight); break;
    }
    laid.layout.setTextOption(option);
    laid.layout.setCacheEnabled(true);
    laid.layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = laid.layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(widthUnits, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
        laid.naturalWidth = std::max(laid.naturalWidth, line.naturalTextWidth());
    }
    laid.layout.endLayout();
    laid.height = y;
}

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

void PaintText(QPainter& painter, const PagePrimitive& item)
{
    const QRectF r = item.rect.normalized();
    if (item.fill.alpha() != 0)
        painter.fillRect(r, item.fill);

    if (!item.text.isEmpty()) {
        const int quarter = ((item.rotation % 360) + 360) % 360;
        const bool turned = (quarter > 45 && quarter < 135) || (quarter > 225 && quarter < 315);
        const QSizeF box = turned ? r.size().transposed() : r.size();
        const double innerWidth = std::max(0.0, box.width() - 2 * TextPaddingMm) * U;
        const double innerHeight = box.height() * U;

        const QFont font = PagePainter::layoutFont(item.font);
        LaidText laid;
        LayOut(laid, item.text, font, innerWidth, item.wordWrap, item.hAlign);

        painter.save();
        painter.translate(r.center());
        if (item.rotation != 0)
            painter.rotate(-item.rotation);
        painter.scale(1.0 / U, 1.0 / U);
        const QPointF origin(-box.width() * U / 2 + TextPaddingMm * U, -innerHeight / 2);

        // Lines that do not fit are left out rather than cut through; the
        // first line always shows, so a box drawn too small still says something.
        int shown = 0;
        double shownHeight = 0;
        for (int i = 0; i < laid.layout.lineCount(); ++i) {
            const QTextLine line = laid.layout.lineAt(i);
            const double bottom = line.y() + line.height();
            if (i > 0 && bottom > innerHeight + 0.05 * U)
                break;
            shown = i + 1;
            shownHeight = bottom;
        }
        double dy = 0;
        if (item.vAlign == VAlign::Center)
            dy = (innerHeight - shownHeight) / 2;
        else if (item.vAlign == VAlign::Bottom)
            dy = innerHeight - shownHeight;

        // A line that may not wrap stops at the box's edges instead of
        // running into the next cell.
        if (!item.wordWrap && laid.layout.maximumWidth() > innerWidth + 0.05 * U)
            painter.setClipRect(QRectF(-box.width() * U / 2, -1e6, box.width() * U, 2e6), Qt::IntersectClip);

        painter.setPen(item.color);
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < shown; ++i) {
            const QTextLine line = laid.layout.lineAt(i);
            const QPointF at = origin + QPointF(0, dy);
            if (item.hAlign == HAlign::Spread && laid.layout.text().mid(line.textStart(), line.textLength()).trimmed().size() > 0) {
                DrawSpreadLine(painter, laid.layout.text().mid(line.textStart(), line.textLength()), font,
                               at.x(), innerWidth, at.y() + line.y() + line.ascent());
            } else {
                line.draw(&painter, at);
            }
        }
        painter.restore();
    }

    if (item.borders != NoBorder) {
        if (item.borders & BorderLeft)
            StrokeLine(painter, r.topLeft(), r.bottomLeft(), item.pen);
        if (item.borders & BorderTop)
            StrokeLine(painter, r.topLeft(), r.topRight(), item.pen);
        if (item.borders & BorderRight)
            StrokeLine(painter, r.topRight(), r.bottomRight(), item.pen);
        if (item.borders & BorderBottom)
            StrokeLine(painter, r.bottomLeft(), r.bottomRight(), item.pen);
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
    QFont f(ResolveFamily(font.family));
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize / 72.0 * 25.4 * U))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Shaping swaps digits that follow Latin letters ("XS0001") for alternate
    // glyphs that no character maps to, and such text is lost when a PDF is
    // searched or copied. Chinese, Latin and digits need no shaping to look right.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QString PagePainter::defaultFontFamily()
{
    return ResolveFamily(QString());
}

QTransform PagePainter::mmToDevice(double dpiX, double dpiY)
{
    return QTransform::fromScale(dpiX / 25.4, dpiY / 25.4);
}

void PagePainter::paintItem(QPainter& painter, const PagePrimitive& item)
{
    switch (item.kind) {
    case PagePrimitive::Kind::Text: PaintText(painter, item); break;
    case PagePrimitive::Kind::Line: StrokeLine(painter, item.rect.topLeft(), item.rect.bottomRight(), item.pen); break;
    case PagePrimitive::Kind::Rect: PaintRect(painter, item); break;
    case PagePrimitive::Kind::Picture: PaintPicture(painter, item); break;
    case PagePrimitive::Kind::Barcode:
        painter.fillPath(item.path, item.color);
        break;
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
    for (const PagePrimitive& item : page.items)
        paintItem(painter, item);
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
    const QRectF r = text.rect.normalized();
    const int quarter = ((text.rotation % 360) + 360) % 360;
    const bool turned = (quarter > 45 && quarter < 135) || (quarter > 225 && quarter < 315);
    const double width = (turned ? r.height() : r.width()) - 2 * TextPaddingMm;
    LaidText laid;
    LayOut(laid, text.text, layoutFont(text.font), std::max(0.0, width) * U, text.wordWrap, text.hAlign);
    QStringList lines;
    for (int i = 0; i < laid.layout.lineCount(); ++i) {
        const QTextLine line = laid.layout.lineAt(i);
        QString part = laid.layout.text().mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator))
            part.chop(1);
        lines.append(part);
    }
    return lines;
}

QSizeF PagePainter::measureText(const QString& text, const PageFont& font, double widthMm, bool wordWrap)
{
    LaidText laid;
    LayOut(laid, text, layoutFont(font), std::max(0.0, widthMm - 2 * TextPaddingMm) * U, wordWrap, HAlign::Left);
    return {laid.naturalWidth / U + 2 * TextPaddingMm, laid.height / U};
}

} // namespace qm::report
