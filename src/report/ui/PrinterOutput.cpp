#include "report/ui/PrinterOutput.h"

#include "report/DesignerTestPrint.h"
#include "report/PageRenderers.h"
#include "report/ReportEngine.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>

namespace qm::report {

PrinterPageSink::PrinterPageSink(QPrinter& printer) : m_printer(printer) {}

PrinterPageSink::~PrinterPageSink()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

bool PrinterPageSink::addPage(const PreparedPage& page)
{
    ++m_index;
    const QPageRanges ranges = m_printer.pageRanges();
    if (!ranges.isEmpty() && !ranges.contains(m_index))
        return true;
    m_printer.setFullPage(true);
    m_printer.setPageLayout(LayoutFor(page));
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&m_printer)) {
            m_error = QStringLiteral("打印机无法开始打印");
            return false;
        }
    } else if (!m_printer.newPage()) {
        m_error = QStringLiteral("打印机无法换页");
        return false;
    }
    if (m_printer.printerState() == QPrinter::Aborted || m_printer.printerState() == QPrinter::Error) {
        m_error = QStringLiteral("打印已取消");
        return false;
    }
    const double dpi = m_printer.resolution();
    m_painter->resetTransform();
    m_painter->setTransform(PagePainter::mmToDevice(dpi, dpi));
    PagePaintOptions options;
    options.drawBackground = page.printBackground;
    options.offset = page.printerOffset + m_extraOffset;
    PagePainter::paint(*m_painter, page, options);
    m_drawn.add(page);
    ++m_printed;
    return true;
}

bool PrinterPageSink::finish()
{
    if (!m_painter)
        return m_printed > 0;
    const bool ended = m_painter->end();
    m_painter.reset();
    bool ok = ended && m_printed > 0 && m_printer.printerState() != QPrinter::Aborted
              && m_printer.printerState() != QPrinter::Error;
    // "Print to file" makes a PDF: its text must read back as printed.
    if (ok && m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty())
        ok = FixToUnicodeMaps(m_printer.outputFileName(), &m_error, &m_drawn);
    if (!ok && m_error.isEmpty())
        m_error = QStringLiteral("打印失败");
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
