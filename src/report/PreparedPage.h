#pragma once

#include "report/ReportEnums.h"

#include <QColor>
#include <QHashFunctions>
#include <QImage>
#include <QPainterPath>
#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace qm::report {

// A filled page: what every output draws. Fill turns a template and its
// datasets into these; the preview, the printer, PDF, PNG and the structured
// exports (CSV, HTML, XLSX) all read the same pages, so the screen matches the
// paper. Everything is in millimetres from the top-left corner of the page as
// laid out (a landscape page is wider than high). Nothing here refers back to
// the template or the datasets: a page can be kept, copied or drawn later.

// A font as the template asks for it. The size is in points; the family may
// be empty (the engine's CJK font, see PagePainter::defaultFontFamily).
struct PageFont {
    QString family;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const PageFont&) const = default;
};

inline size_t qHash(const PageFont& font, size_t seed = 0)
{
    return qHashMulti(seed, font.family, font.pointSize, font.bold, font.italic, font.underline);
}

// How an outline or a line is stroked; a width of 0 draws nothing.
struct PagePen {
    double width = 0.2; // mm
    QColor color = Qt::black;
    LineStyle style = LineStyle::Solid;

    bool operator==(const PagePen&) const = default;
};

// The sides of a text box that carry a border line.
enum BorderSide : unsigned char {
    NoBorder = 0,
    BorderLeft = 1,
    BorderTop = 2,
    BorderRight = 4,
    BorderBottom = 8,
    AllBorders = 15,
};

// One drawing instruction. Only the fields of its kind are read:
//   Text      rect, text, font, color, hAlign, vAlign, wordWrap, rotation,
//             borders + pen (border lines), fill (background), overflowed
//   Line      rect.topLeft() → rect.bottomRight(), pen
//   Rect      rect, pen (outline), fill, cornerRadius
//   Picture   rect, image, scaling
//   Barcode   rect (the symbol's box), path (bars and modules as filled
//             shapes, page millimetres), color; its human-readable digits are
//             separate Text items
//   CheckBox  rect, checked, checkStyle, showFrame, pen (frame and mark)
//   Drawing   rect, drawing (vector drawing recorded at drawingSize, scaled
//             into rect; charts)
struct PagePrimitive {
    enum class Kind { Text, Line, Rect, Picture, Barcode, CheckBox, Drawing };

    Kind kind = Kind::Text;
    QRectF rect;        // mm on the page
    QString objectName; // the template object it was made from; empty for engine-made items

    // Text
    QString text;
    PageFont font;
    QColor color = Qt::black; // text colour, bar code colour
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    int rotation = 0; // degrees counter-clockwise about the centre of rect (Text)
    unsigned char borders = NoBorder; // BorderSide flags (Text)
    // The text does not fit its box at its font: lines are left out or cut
    // at the box's edges. The screen marks such a box; paper never shows it.
    bool overflowed = false;

    // Outlines and fills (Text borders, Line, Rect, CheckBox)
    PagePen pen;
    QColor fill = Qt::transparent;
    double cornerRadius = 0; // mm (Rect)

    // Picture
    QImage image;
    PictureScaling scaling = PictureScaling::KeepAspect;

    // Barcode
    QPainterPath path;

    // CheckBox
    bool checked = false;
    CheckStyle checkStyle = CheckStyle::Tick;
    bool showFrame = true;

    // Drawing
    QPicture drawing;
    QSizeF drawingSize; // the logical size the drawing was recorded at

    static PagePrimitive makeText(const QRectF& rect, const QString& text, const PageFont& font = {});
    static PagePrimitive makeLine(const QPointF& from, const QPointF& to, const PagePen& pen = {});
    static PagePrimitive makeRect(const QRectF& rect, const PagePen& pen = {}, const QColor& fill = Qt::transparent);
    static PagePrimitive makePicture(const QRectF& rect, const QImage& image,
                                     PictureScaling scaling = PictureScaling::KeepAspect);
};

// One page of a filled report.
struct PreparedPage {
    QSizeF size{210, 297}; // mm, as laid out
    Orientation orientation = Orientation::Portrait;
    QString copyName;  // "存根联", "客户联" …; empty for an unnamed single copy
    int copyIndex = 0; // 0-based among the copies of the job
    int pageNumber = 1; // 1-based within its copy (what [_RM_Page] printed)
    int pageCount = 0;  // pages of its copy when known, else 0

    // The scanned form behind the page: shown on screen, printed only when
    // printBackground is set (the paper already carries it).
    QImage background;
    bool printBackground = false;
    // Calibration of the printer: printed output moves by this much (never
    // the screen or files).
    QPointF printerOffset; // mm

    std::vector<PagePrimitive> items; // in drawing order

    // The paper as the printer takes it (the page turned back for landscape).
    QSizeF paperSize() const
    {
        return orientation == Orientation::Landscape ? size.transposed() : size;
    }
};

// Receives the pages of a job one at a time, in order. Fill never keeps the
// pages it has handed over, so a job of thousands of pages runs in flat
// memory; every output (PDF, PNG, printer, exports, the preview's page list)
// is such a sink.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Called once before the first page; false stops the job.
    virtual bool begin() { return true; }
    // False stops the job (an output error, a cancelled print).
    virtual bool addPage(const PreparedPage& page) = 0;
    // Called once after the last page (also after a stop); false when the
    // output could not be completed.
    virtual bool finish() { return true; }
    // The reason of the last failure, for the caller's message.
    virtual QString errorText() const { return {}; }
};

// A sink that keeps every page (the preview, tests, small jobs).
class PageCollector : public PageSink {
public:
    bool addPage(const PreparedPage& page) override
    {
        pages.push_back(page);
        return true;
    }
    std::vector<PreparedPage> pages;
};

} // namespace qm::report
