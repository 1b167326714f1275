#pragma once

#include "report/PreparedPage.h"

#include <QFont>
#include <QTextLayout>

#include <memory>

namespace qm::report {

// The text of a box laid out in layout units (PagePainter::LayoutUnitsPerMm),
// its lines placed from the top-left corner of the box's inner area.
struct LaidText {
    QTextLayout layout;
    double height = 0;       // of all lines
    double naturalWidth = 0; // of the widest line
};

// The text of a box laid out at that inner width: word wrap at the width
// (when asked), explicit line breaks kept, the font's design metrics.
//
// Laying text out is most of the cost of a page: at the layout resolution
// the glyphs of a CJK font are too large for Qt to keep their metrics, so
// each layout reads them from the font file again. The same texts come back
// again and again (the copies of a note, column titles, units, the fit test
// of the fill followed by the drawing), so layouts made on the application's
// thread are kept, a bounded number, the least recently used going first.
std::shared_ptr<const LaidText> LayOutText(const QString& text, const PageFont& font, double widthUnits,
                                           bool wordWrap, HAlign align);

// The QFont text is laid out with: pixel-sized in layout units, no hinting,
// no kerning, no shaping (kept like the layouts).
QFont LayoutFont(const PageFont& font);

// The installed family drawn for the one asked for: itself when installed,
// else the engine's CJK font ("Noto Sans CJK SC", else the first installed
// CJK family); an empty family asks for the CJK font.
QString ResolveFontFamily(const QString& family);

} // namespace qm::report
