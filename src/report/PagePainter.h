#pragma once

#include "report/PreparedPage.h"

#include <QFont>
#include <QStringList>
#include <QTransform>

class QPainter;

namespace qm::report {

struct PagePaintOptions {
    // The scanned form behind the page: on for the screen and picture files;
    // the printer passes page.printBackground.
    bool drawBackground = true;
    // Moves everything by this much (printer calibration); the screen leaves it at 0.
    QPointF offset; // mm
    // Fills the page white first (screen, PNG); PDF and paper leave it clear.
    bool fillWhite = false;
};

// The one drawing of a prepared page, used by the preview, the printer, PDF
// and PNG, so they cannot disagree. Text is laid out at a fixed logical
// resolution with the font's design metrics and no hinting, so its line
// breaks and positions do not depend on the device: what fits on screen fits
// on paper. Fonts are resolved to installed families once per family, and
// layouts are kept for the texts that come again (see LayOutText).
class PagePainter {
public:
    // Draws the page with its top-left corner at the painter's origin; the
    // painter's coordinate system must be in millimetres (see mmToDevice).
    // The painter's state is left as it was.
    static void paint(QPainter& painter, const PreparedPage& page, const PagePaintOptions& options = {});

    // Draws the page scaled into target (in the painter's current coordinates,
    // e.g. a preview widget's pixels), keeping its proportions.
    static void paint(QPainter& painter, const PreparedPage& page, const QRectF& target,
                      const PagePaintOptions& options = {});

    // One item, in a millimetre coordinate system (the designer draws single objects).
    static void paintItem(QPainter& painter, const PagePrimitive& item);

    // The scale from millimetres to a device of that resolution.
    static QTransform mmToDevice(double dpiX, double dpiY);

    // The font family used when a text asks for none or for one that is not
    // installed: "Noto Sans CJK SC", else the first installed CJK family.
    static QString defaultFontFamily();

    // The lines a text box shows, as laid out for drawing (word wrap at the
    // box's width, explicit line breaks kept); for tests and for the designer.
    static QStringList textLines(const PagePrimitive& text);
    // The size in mm the text needs at that width (the natural width when
    // wordWrap is off).
    static QSizeF measureText(const QString& text, const PageFont& font, double widthMm, bool wordWrap);
    // Whether the whole text shows in its box at its font: no line beyond
    // the box's height, none wider than the box.
    static bool textFits(const PagePrimitive& text);
    // How a text is drawn so that all of it shows: at its own size when it
    // fits; else at the largest size down to minPointSize, in steps of half a
    // point, at which it fits as it is laid out (on one line when it may not
    // wrap); else wrapped within its box at the largest such size that fits;
    // else wrapped at minPointSize and marked overflowed. Nothing is ever
    // left out: an overflowed text is drawn whole beyond its box.
    struct TextFit {
        double pointSize = 0;
        bool wordWrap = false;
        bool overflowed = false;
    };
    static TextFit fitText(const PagePrimitive& text, double minPointSize);

    // The QFont drawn in the fixed layout resolution (pixel-sized, design metrics).
    static QFont layoutFont(const PageFont& font);
    // Layout units per millimetre: the fixed logical resolution text is laid out in.
    static constexpr double LayoutUnitsPerMm = 100.0;
};

} // namespace qm::report
