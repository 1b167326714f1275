#pragma once

#include "report/PagePainter.h"
#include "report/PageRenderers.h"
#include "report/PreparedPage.h"

#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace qm::report {

class ReportEngine;
class ReportPage;

// Sends the pages to a printer. Every page sets the paper to its own size, so
// custom continuous forms (241 × 140) come out as designed; the page's
// printer offset (plus extraOffset) moves the print for calibration; the form
// behind the page is printed only when the page asks for it. Pages outside
// the printer's page range are left out.
class PrinterPageSink : public PageSink {
public:
    explicit PrinterPageSink(QPrinter& printer);
    ~PrinterPageSink() override;

    void setExtraOffset(const QPointF& mm) { m_extraOffset = mm; }
    bool addPage(const PreparedPage& page) override;
    bool finish() override;
    QString errorText() const override { return m_error; }
    // Pages handed to the printer.
    int printedPages() const { return m_printed; }

private:
    QPrinter& m_printer;
    std::unique_ptr<QPainter> m_painter;
    QPointF m_extraOffset;
    QString m_error;
    DrawnCharacters m_drawn;
    int m_index = 0;
    int m_printed = 0;
};

// Prints pages already prepared (the preview's print button). True when the
// job reached the printer.
bool PrintPages(QPrinter& printer, const std::vector<PreparedPage>& pages, QString* error = nullptr,
                const QPointF& extraOffset = {});

// Prints the engine's report to the printer as it is set up (the caller
// chose it and showed a dialog or not); offset moves the print further for
// calibration. True when the job reached the printer: the program logs the
// print and marks the note printed only then.
bool PrintReport(ReportEngine& engine, QPrinter& printer, QString* error = nullptr, const QPointF& offset = {});

// Prints the designer's calibration sheet of a page on the printer as it is
// set up (the paper takes the page's size). False, with the reason, when the
// job did not reach the printer.
bool PrintCalibrationSheet(const ReportPage& page, QPrinter& printer, QString* error = nullptr);

} // namespace qm::report
