/*
 * Builds the calibration sheet from the design page, with a millimetre grid placed beneath its
 * objects. toPdf writes that single sheet through the PDF sink and reports failure as text.
 */
#include "report/DesignerTestPrint.h"

#include "report/DesignerPainter.h"
#include "report/PageRenderers.h"
#include "report/ReportPage.h"

namespace qm::report {

namespace {

void AddGrid(PreparedPage& page)
{
    const QSizeF s = page.size;
    const QColor light(150, 170, 220);
    const QColor strong(40, 80, 200);
    // Draws lines every 10 mm from 0 up to the page width. Labels skip position 0 and any line
    // nearer than 4 mm to the right edge; on a 210 mm sheet that labels 10 to 200.
    for (int x = 0; x <= int(s.width()); x += 10) {
        // Every fifth line (0, 50, 100 …) is major, so it is drawn thicker and in a darker blue.
        const bool major = x % 50 == 0;
        page.items.push_back(PagePrimitive::makeLine(
            QPointF(x, 0), QPointF(x, s.height()), PagePen{major ? 0.25 : 0.08, major ? strong : light, LineStyle::Solid}));
        if (x > 0 && x < s.width() - 4) {
            PagePrimitive label = PagePrimitive::makeText(QRectF(x + 0.5, 0.5, 8, 3), QString::number(x),
                                                          PageFont{QString(), 5});
            label.color = strong;
            page.items.push_back(label);
        }
    }
    for (int y = 0; y <= int(s.height()); y += 10) {
        const bool major = y % 50 == 0;
        page.items.push_back(PagePrimitive::makeLine(
            QPointF(0, y), QPointF(s.width(), y), PagePen{major ? 0.25 : 0.08, major ? strong : light, LineStyle::Solid}));
        // Row labels likewise skip 0 and any line nearer than 3 mm to the bottom edge.
        if (y > 0 && y < s.height() - 3) {
            PagePrimitive label = PagePrimitive::makeText(QRectF(0.5, y + 0.5, 8, 3), QString::number(y),
                                                          PageFont{QString(), 5});
            label.color = strong;
            page.items.push_back(label);
        }
    }
}

} // namespace

PreparedPage DesignerTestPrint::calibrationPage(const ReportPage& page)
{
    PreparedPage prepared = DesignerPainter::designPage(page);
    // The grid goes under the objects, so their texts stay readable.
    std::vector<PagePrimitive> objects = std::move(prepared.items);
    // A moved-from vector is valid but its contents are unspecified, so it is cleared before the
    // grid is added.
    prepared.items.clear();
    AddGrid(prepared);
    // The object primitives are appended back after the grid, keeping their own order.
    prepared.items.insert(prepared.items.end(), objects.begin(), objects.end());
    return prepared;
}

bool DesignerTestPrint::toPdf(const ReportPage& page, const QString& path, QString* error)
{
    PdfPageSink pdf(path);
    // The PDF gets a fixed Chinese title.
    pdf.setTitle(QStringLiteral("测试打印"));
    // The && short-circuits, so no page is added when begin fails. finish is called in every case.
    const bool ok = pdf.begin() && pdf.addPage(calibrationPage(page));
    const bool finished = pdf.finish();
    // Sets the error text only on failure and only when the caller asked for it. The sink's own
    // message is preferred; otherwise a generic cannot-write message names the path.
    if ((!ok || !finished) && error)
        *error = pdf.errorText().isEmpty() ? QStringLiteral("无法写入文件：%1").arg(path) : pdf.errorText();
    return ok && finished;
}

} // namespace qm::report
