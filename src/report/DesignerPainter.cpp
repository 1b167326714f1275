/*
 * Turns template objects into the engine's page primitives for the designer. primitivesFor chooses
 * a drawing from the object's concrete type, designPage stacks the visible objects of each visible
 * band onto a prepared page, and paintObject hands one object's primitives to PagePainter. Content
 * that is known only when the report is filled (a field picture, a chart, a bar code that cannot
 * be built, an unknown type) becomes a dashed grey box with a caption. All coordinates are
 * millimetres; only drawText converts units, so that fonts given in points keep their size on any
 * device.
 */
#include "report/DesignerPainter.h"

#include "report/BarcodeMaker.h"
#include "report/DesignerDocument.h"
#include "report/DesignerTexts.h"
#include "report/PagePainter.h"
#include "report/ReportObjects.h"
#include "report/ReportUnits.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>

namespace qm::report {

namespace {

void Placeholder(std::vector<PagePrimitive>& out, const QRectF& r, const QString& caption, const QString& name)
{
    PagePrimitive box = PagePrimitive::makeRect(r, PagePen{0.1, QColor(120, 120, 120), LineStyle::Dash},
                                                QColor(235, 235, 235, 160));
    box.objectName = name;
    out.push_back(box);
    PagePrimitive text = PagePrimitive::makeText(r, caption, PageFont{QString(), 7});
    text.color = QColor(90, 90, 90);
    text.hAlign = HAlign::Center;
    text.vAlign = VAlign::Center;
    text.objectName = name;
    out.push_back(text);
}

// Copies the object's font, colours, alignment, wrapping, rotation and border settings onto one
// text primitive. The text goes in as written, with its fields unfilled. The four border flags
// fold into one bit mask; for example, left and bottom set gives BorderLeft | BorderBottom.
PagePrimitive TextPrimitive(const TextObject& t, const QRectF& r)
{
    PagePrimitive item = PagePrimitive::makeText(
        r, t.text, PageFont{t.fontFamily, t.fontSize, t.fontBold, t.fontItalic, t.fontUnderline});
    item.objectName = t.name();
    item.color = t.fontColor;
    item.hAlign = t.horizontalAlignment;
    item.vAlign = t.verticalAlignment;
    item.wordWrap = t.wordWrap;
    item.rotation = t.rotation;
    item.borders = (t.borderLeft ? BorderLeft : 0) | (t.borderTop ? BorderTop : 0)
        | (t.borderRight ? BorderRight : 0) | (t.borderBottom ? BorderBottom : 0);
    item.pen = PagePen{t.borderWidth, t.borderColor, t.borderStyle};
    item.fill = t.fillColor;
    return item;
}

// A sample of the symbol's kind: the real data is known only when filled.
QString SampleData(const BarcodeObject& b)
{
    // Each kind gets a fixed sample, except a QR code, which shows its own expression text, or a
    // short sample when the expression is empty.
    switch (b.barcodeKind) {
    case BarcodeKind::Ean13: return QStringLiteral("690123456789");
    case BarcodeKind::QrCode: return b.expression.isEmpty() ? QStringLiteral("QR") : b.expression;
    default: return QStringLiteral("XS0001");
    }
}

} // namespace

std::vector<PagePrimitive> DesignerPainter::primitivesFor(const ReportObject& object, const QRectF& rect)
{
    std::vector<PagePrimitive> out;
    const QString& name = object.name();
    // Dispatches on the dynamic type and the first matching cast wins, so a type derived from one
    // of these is drawn as its base.
    if (auto* t = dynamic_cast<const TextObject*>(&object)) {
        out.push_back(TextPrimitive(*t, rect));
    } else if (auto* pic = dynamic_cast<const PictureObject*>(&object)) {
        QImage image;
        // An embedded picture is decoded from its bytes, and a file picture is loaded only when
        // the file exists. A field picture is never loaded here, so it always ends up as a
        // placeholder.
        if (pic->source == PictureSource::Embedded && !pic->data.isEmpty())
            image.loadFromData(pic->data);
        else if (pic->source == PictureSource::File && QFile::exists(pic->file))
            image.load(pic->file);
        if (image.isNull()) {
            // A field picture is captioned with its field name. An embedded or file picture that
            // did not load is captioned with its kind label.
            Placeholder(out, rect, pic->source == PictureSource::Field ? pic->field : DesignerTexts::kindLabel(pic->kindWord()),
                        name);
        } else {
            PagePrimitive item = PagePrimitive::makePicture(rect, image, pic->scaling);
            item.objectName = name;
            out.push_back(item);
        }
    } else if (auto* l = dynamic_cast<const LineObject*>(&object)) {
        // A line runs from the rectangle's top-left corner to its bottom-right corner, so a
        // rectangle of zero height gives a horizontal line.
        PagePrimitive item = PagePrimitive::makeLine(rect.topLeft(), rect.bottomRight(),
                                                     PagePen{l->lineWidth, l->lineColor, l->lineStyle});
        item.objectName = name;
        out.push_back(item);
    } else if (auto* rc = dynamic_cast<const RectangleObject*>(&object)) {
        PagePrimitive item = PagePrimitive::makeRect(rect, PagePen{rc->lineWidth, rc->lineColor, rc->lineStyle},
                                                     rc->fillColor);
        item.cornerRadius = rc->cornerRadius;
        item.objectName = name;
        out.push_back(item);
    } else if (auto* b = dynamic_cast<const BarcodeObject*>(&object)) {
        // The symbol is built from sample data at the rectangle's size. When the maker returns
        // nothing, or placing the symbol gives no primitives, the box shows the kind label and the
        // expression on two lines instead.
        const BarcodeDrawing drawing = MakeBarcode(b->barcodeKind, SampleData(*b), rect.size(), b->showText, b->color);
        std::vector<PagePrimitive> placed = drawing.isEmpty() ? std::vector<PagePrimitive>()
                                                              : PlaceBarcode(drawing, rect, b->color, name);
        if (placed.empty())
            Placeholder(out, rect, DesignerTexts::kindLabel(b->kindWord()) + QLatin1Char('\n') + b->expression, name);
        else
            out.insert(out.end(), placed.begin(), placed.end());
    } else if (auto* c = dynamic_cast<const CheckBoxObject*>(&object)) {
        PagePrimitive item;
        item.kind = PagePrimitive::Kind::CheckBox;
        item.rect = rect;
        // Always drawn checked so that the chosen check style can be seen. The frame pen is a
        // fixed 0.2 mm solid line in the object's line colour.
        item.checked = true;
        item.checkStyle = c->checkStyle;
        item.showFrame = c->showFrame;
        item.pen = PagePen{0.2, c->lineColor, LineStyle::Solid};
        item.objectName = name;
        out.push_back(item);
    } else if (auto* ch = dynamic_cast<const ChartObject*>(&object)) {
        // A chart cannot be drawn without data, so its box shows the kind label with the dataset
        // name below it.
        Placeholder(out, rect, DesignerTexts::kindLabel(ch->kindWord()) + QLatin1Char('\n') + ch->dataset, name);
    } else {
        // An unrecognised type is captioned with its raw kind word, not a translated label.
        Placeholder(out, rect, object.kindWord(), name);
    }
    return out;
}

PreparedPage DesignerPainter::designPage(const ReportPage& page)
{
    PreparedPage prepared;
    // The sheet takes the page's size, orientation, background setting and printer offset, so the
    // prepared page matches the printed one.
    prepared.size = page.pageSize();
    prepared.orientation = page.orientation;
    prepared.printBackground = page.printBackground;
    prepared.printerOffset = QPointF(page.printerOffsetX, page.printerOffsetY);
    // Embedded background bytes take precedence over the background file. If loading fails, the
    // background stays a null image.
    if (!page.backgroundData.isEmpty())
        prepared.background.loadFromData(page.backgroundData);
    else if (!page.backgroundFile.isEmpty())
        prepared.background.load(page.backgroundFile);
    for (const auto& band : page.bands()) {
        if (!band->visible)
            continue;
        // Object rectangles are relative to their band; shifting them by the left margin and the
        // band's top places them on the page. For example, an object at (5, 2) in a band starting
        // 30 mm down, on a page with a 10 mm left margin, lands at (15, 32).
        const double top = DesignerDocument::bandTop(page, band.get());
        for (const auto& o : band->objects())
            if (o->isVisible())
                for (PagePrimitive& item : primitivesFor(*o, o->rect().translated(page.marginLeft, top)))
                    prepared.items.push_back(std::move(item));
    }
    return prepared;
}

void DesignerPainter::paintObject(QPainter& painter, const ReportObject& object, const QRectF& rect)
{
    // Uses the same primitives as designPage, so a single object is drawn exactly as it appears on
    // the design page.
    for (const PagePrimitive& item : primitivesFor(object, rect))
        PagePainter::paintItem(painter, item);
}

QString DesignerPainter::defaultFontFamily()
{
    return PagePainter::defaultFontFamily();
}

void DesignerPainter::drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                               int flags)
{
    // Returns without drawing when there is no text or no paint device.
    if (text.isEmpty() || !painter.device())
        return;
    // A point size is turned into device pixels at the device's resolution,
    // before the painter's scale; shrinking the scale by the same amount
    // makes a point a point on paper and on screen alike.
    const double dpi = painter.device()->logicalDpiY() > 0 ? painter.device()->logicalDpiY() : ScreenDpi;
    // s is the number of millimetres per device pixel. At 96 dpi it is 25.4 / 96 ≈ 0.265, so a 10
    // mm wide rectangle becomes about 37.8 units in the scaled painter.
    const double s = MmPerInch / dpi;
    // save and restore keep the font and scale changes from affecting the caller's later drawing.
    painter.save();
    painter.setFont(font);
    painter.scale(s, s);
    painter.drawText(QRectF(rect.x() / s, rect.y() / s, rect.width() / s, rect.height() / s), flags, text);
    painter.restore();
}

} // namespace qm::report
