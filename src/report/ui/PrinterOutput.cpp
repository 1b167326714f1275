#include "report/ui/PrinterOutput.h"

#include "report/DesignerTestPrint.h"
#include "report/PageRenderers.h"
#include "report/ReportEngine.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>

namespace qm::report {

PrinterPageSink::PrinterPageSink(QPrinter& printer) : printer_(printer) {}

PrinterPageSink::~PrinterPageSink()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

bool PrinterPageSink::addPage(const PreparedPage& page)
{
    ++index_;
    const QPageRanges ranges = printer_.pageRanges();
    if (!ranges.isEmpty() && !ranges.contains(index_))
        return true;
    printer_.setFullPage(true);
    printer_.setPageLayout(LayoutFor(page));
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_)) {
            error_ = QStringLiteral("打印机无法开始打印");
            return false;
        }
    } else if (!printer_.newPage()) {
        error_ = QStringLiteral("打印机无法换页");
        return false;
    }
    if (printer_.printerState() == QPrinter::Aborted || printer_.printerState() == QPrinter::Error) {
        error_ = QStringLiteral("打印已取消");
        return false;
    }
    const double dpi = printer_.resolution();
    painter_->resetTransform();
    painter_->setTransform(PagePainter::mmToDevice(dpi, dpi));
    PagePaintOptions options;
    options.drawBackground = page.printBackground;
    options.offset = page.printerOffset + extraOffset_;
    PagePainter::paint(*painter_, page, options);
    ++printed_;
    return true;
}

bool PrinterPageSink::finish()
{
    if (!painter_)
        return printed_ > 0;
    const bool ended = painter_->end();
    painter_.reset();
    bool ok = ended && printed_ > 0 && printer_.printerState() != QPrinter::Aborted
              && printer_.printerState() != QPrinter::Error;
    // "Print to file" makes a PDF: its text must read back as printed.
    if (ok && printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty())
        ok = FixToUnicodeMaps(printer_.outputFileName(), &error_);
    if (!ok && error_.isEmpty())
        error_ = QStringLiteral("打印失败");
    return ok;
}

bool PrintPages(QPrinter& printer, const std::vector<PreparedPage>& pages, QString* error, const QPointF& extraOffset)
{
    PrinterPageSink sink(printer);
    sink.setExtraOffset(extraOffset);
    bool ok = sink.begin();
    for (const PreparedPage& page : pages) {
        if (!ok || !sink.addPage(page)) {
            ok = false;
            break;
        }
    }
    ok = sink.finish() && ok;
    if (!ok && error)
        *error = sink.errorText();
    return ok;
}

bool PrintReport(ReportEngine& engine, QPrinter& printer, QString* error, const QPointF& offset)
{
    PrinterPageSink sink(printer);
    sink.setExtraOffset(offset);
    return engine.runSink(sink, error);
}

bool PrintCalibrationSheet(const ReportPage& page, QPrinter& printer, QString* error)
{
    // The engine's own printer path: paper size per page and the printer offset applied.
    return PrintPages(printer, {DesignerTestPrint::calibrationPage(page)}, error);
}

} // namespace qm::report
