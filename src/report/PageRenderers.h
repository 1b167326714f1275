#pragma once

#include "report/PagePainter.h"

#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;
class QPageLayout;

namespace qm::report {

// A PDF file, drawn by PagePainter. Text stays text in the embedded CJK font
// (subset), so it can be searched and copied. Each page keeps its own size.
// The form behind a page is drawn when the page asks for it on paper
// (printBackground) unless setDrawBackground overrides that.
class PdfPageSink : public PageSink {
public:
    explicit PdfPageSink(const QString& path);
    ~PdfPageSink() override;

    void setTitle(const QString& title) { title_ = title; }
    void setDrawBackground(bool draw) { background_ = draw ? 1 : 0; }
    void setResolution(int dpi) { dpi_ = dpi; }
    // A PDF that goes to a printer: each page moves by its template's printer
    // offset plus this one (the printer's calibration), as on paper.
    void setPrinterOffset(const QPointF& mm)
    {
        forPrinter_ = true;
        extraOffset_ = mm;
    }

    bool begin() override;
    bool addPage(const PreparedPage& page) override;
    bool finish() override;
    QString errorText() const override { return error_; }
    int pageCount() const { return pages_; }

private:
    QString path_;
    QString title_;
    QString error_;
    int background_ = -1; // -1: as each page says
    int dpi_ = 1200;
    int pages_ = 0;
    bool forPrinter_ = false;
    QPointF extraOffset_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
};

// One PNG file per page in a folder: <prefix>-0001.png, … on a white sheet,
// the form behind the page included (it is a picture of what the screen shows)
// unless setDrawBackground(false).
class PngPageSink : public PageSink {
public:
    explicit PngPageSink(const QString& folder, double dpi = 150, const QString& prefix = QStringLiteral("page"));

    void setDrawBackground(bool draw) { background_ = draw; }
    bool addPage(const PreparedPage& page) override;
    QString errorText() const override { return error_; }
    const QStringList& files() const { return files_; }

    // The page as a picture at that resolution (the preview's thumbnails, tests).
    static QImage renderPage(const PreparedPage& page, double dpi, bool drawBackground = true);

private:
    QString folder_;
    QString prefix_;
    double dpi_;
    bool background_ = true;
    QString error_;
    QStringList files_;
};

// The page layout a page is sent with: its exact size, upright, no margins.
QPageLayout LayoutFor(const PreparedPage& page);
// Corrects the character maps of a PDF written by Qt so its text reads back
// as printed; false with the reason when the file cannot be changed.
bool FixToUnicodeMaps(const QString& path, QString* error);

} // namespace qm::report
