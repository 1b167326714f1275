#pragma once

#include "report/PagePainter.h"

#include <QString>

#include <bitset>

#include <memory>

class QPainter;
class QPdfWriter;
class QPageLayout;

namespace qm::report {

// The characters (of the basic plane) the texts of a document's pages drew.
class DrawnCharacters {
public:
    void add(const PreparedPage& page);
    bool contains(char16_t c) const { return m_drawn.test(c); }

private:
    std::bitset<0x10000> m_drawn;
};

// A PDF file, drawn by PagePainter. Text stays text in the embedded CJK font
// (subset), so it can be searched and copied. Each page keeps its own size.
// The form behind a page is drawn when the page asks for it on paper
// (printBackground) unless setDrawBackground overrides that.
class PdfPageSink : public PageSink {
public:
    explicit PdfPageSink(const QString& path);
    ~PdfPageSink() override;

    void setTitle(const QString& title) { m_title = title; }
    void setDrawBackground(bool draw) { m_background = draw ? 1 : 0; }
    void setResolution(int dpi) { m_dpi = dpi; }
    // A PDF that goes to a printer: each page moves by its template's printer
    // offset plus this one (the printer's calibration), as on paper.
    void setPrinterOffset(const QPointF& mm)
    {
        m_forPrinter = true;
        m_extraOffset = mm;
    }

    bool begin() override;
    bool addPage(const PreparedPage& page) override;
    bool finish() override;
    QString errorText() const override { return m_error; }
    int pageCount() const { return m_pages; }

private:
    QString m_path;
    QString m_title;
    QString m_error;
    int m_background = -1; // -1: as each page says
    int m_dpi = 1200;
    int m_pages = 0;
    DrawnCharacters m_drawn;
    bool m_forPrinter = false;
    QPointF m_extraOffset;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

// One PNG file per page in a folder: <prefix>-0001.png, … on a white sheet,
// the form behind the page included (it is a picture of what the screen shows)
// unless setDrawBackground(false).
class PngPageSink : public PageSink {
public:
    explicit PngPageSink(const QString& folder, double dpi = 150, const QString& prefix = QStringLiteral("page"));

    void setDrawBackground(bool draw) { m_background = draw; }
    bool addPage(const PreparedPage& page) override;
    QString errorText() const override { return m_error; }
    const QStringList& files() const { return m_files; }

    // The page as a picture at that resolution (the preview's thumbnails, tests).
    static QImage renderPage(const PreparedPage& page, double dpi, bool drawBackground = true);

private:
    QString m_folder;
    QString m_prefix;
    double m_dpi;
    bool m_background = true;
    QString m_error;
    QStringList m_files;
};

// The page layout a page is sent with: its exact size, upright, no margins.
QPageLayout LayoutFor(const PreparedPage& page);
// Corrects the character maps of a PDF written by Qt so its text reads back
// as printed: a glyph shared by a rare and a common code point reads as the
// common one unless the pages drew only the rare one. False with the reason
// when the file cannot be changed.
bool FixToUnicodeMaps(const QString& path, QString* error, const DrawnCharacters* drawn = nullptr);

} // namespace qm::report
