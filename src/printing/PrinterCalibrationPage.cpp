#include "printing/PrinterCalibrationPage.h"

#include "printing/PrinterCalibration.h"
#include "report/ReportPage.h"
#include "report/ReportTemplate.h"

#include <cmath>

namespace qm {

namespace {

using report::PageFont;
using report::PagePen;
using report::PagePrimitive;

const QColor kGrid(185, 185, 185);
const PagePen kTick{0.15, Qt::black, report::LineStyle::Solid};
const PagePen kCross{0.25, Qt::black, report::LineStyle::Solid};

PagePrimitive Text(const QRectF& rect, const QString& text, double points, report::HAlign align = report::HAlign::Left)
{
    PagePrimitive item = PagePrimitive::makeText(rect, text, PageFont{QString(), points});
    item.hAlign = align;
    item.wordWrap = false;
    return item;
}

void AddGrid(report::PreparedPage& page)
{
    const QSizeF s = page.size;
    for (int x = 10; x < s.width(); x += 10)
        page.items.push_back(PagePrimitive::makeLine(QPointF(x, 0), QPointF(x, s.height()),
                                                     PagePen{x % 50 == 0 ? 0.15 : 0.08, kGrid, report::LineStyle::Solid}));
    for (int y = 10; y < s.height(); y += 10)
        page.items.push_back(PagePrimitive::makeLine(QPointF(0, y), QPointF(s.width(), y),
                                                     PagePen{y % 50 == 0 ? 0.15 : 0.08, kGrid, report::LineStyle::Solid}));
}

double TickLength(int mm)
{
    if (mm % 10 == 0)
        return 4;
    return mm % 5 == 0 ? 2.5 : 1.2;
}

void AddRulers(report::PreparedPage& page)
{
    const QSizeF s = page.size;
    for (int x = 0; x <= s.width(); ++x) {
        page.items.push_back(PagePrimitive::makeLine(QPointF(x, 0), QPointF(x, TickLength(x)), kTick));
        if (x % 10 == 0 && x > 0 && x < s.width() - 3)
            page.items.push_back(Text(QRectF(x - 5, 4.3, 10, 2.6), QString::number(x), 5, report::HAlign::Center));
    }
    for (int y = 0; y <= s.height(); ++y) {
        page.items.push_back(PagePrimitive::makeLine(QPointF(0, y), QPointF(TickLength(y), y), kTick));
        if (y % 10 == 0 && y > 0 && y < s.height() - 2)
            page.items.push_back(Text(QRectF(4.5, y - 1.3, 8, 2.6), QString::number(y), 5));
    }
}

void AddCross(report::PreparedPage& page, const QPointF& at, bool labelLeft)
{
    page.items.push_back(PagePrimitive::makeLine(at - QPointF(5, 0), at + QPointF(5, 0), kCross));
    page.items.push_back(PagePrimitive::makeLine(at - QPointF(0, 5), at + QPointF(0, 5), kCross));
    const QRectF rect = labelLeft ? QRectF(at.x() - 31.5, at.y() - 4.5, 30, 3.5) : QRectF(at.x() + 1.5, at.y() - 4.5, 30, 3.5);
    page.items.push_back(Text(rect, PrinterCalibrationPage::label(at), 7,
                              labelLeft ? report::HAlign::Right : report::HAlign::Left));
}

void AddExplanation(report::PreparedPage& page, const QString& printer, const QPointF& offset)
{
    PagePrimitive title = Text(QRectF(30, 25, 82, 5.5), PrinterCalibrationPage::kTitle, 11);
    title.font.bold = true;
    page.items.push_back(title);
    page.items.push_back(Text(QRectF(30, 31.5, 82, 3.5), QStringLiteral("打印机：%1").arg(printer), 7));
    page.items.push_back(Text(QRectF(30, 35.5, 82, 3.5),
                              QStringLiteral("本页打印时的校准：右移 %1 毫米，下移 %2 毫米")
                                  .arg(PrinterCalibration::text(offset.x()), PrinterCalibration::text(offset.y())),
                              7));
    PagePrimitive how = PagePrimitive::makeText(
        QRectF(30, 40.5, 82, std::max(10.0, page.size.height() - 40.5 - 24)),
        QStringLiteral("从纸张的左边和上边量出每个十字中心的位置，与旁边标注的位置比较："
                       "十字偏右几毫米，右移就减少几毫米，偏左则增加；偏下几毫米，下移就减少几毫米，偏上则增加。"
                       "正数向右、向下移动，负数向左、向上移动。"),
        PageFont{QString(), 7});
    page.items.push_back(how);
}

} // namespace

QList<QPointF> PrinterCalibrationPage::crosses(const QSizeF& paper)
{
    const double right = std::floor(paper.width()) - 20;
    const double bottom = std::floor(paper.height()) - 20;
    return {QPointF(20, 20), QPointF(std::floor(paper.width() / 2), std::floor(paper.height() / 2)),
            QPointF(right, bottom)};
}

QString PrinterCalibrationPage::label(const QPointF& cross)
{
    return QStringLiteral("(%1, %2)").arg(cross.x()).arg(cross.y());
}

QSizeF PrinterCalibrationPage::paperOf(const QByteArray& templateContent)
{
    const std::unique_ptr<report::ReportTemplate> loaded = report::ReportTemplate::load(templateContent);
    if (!loaded || loaded->pages().empty())
        return kFormSize;
    const report::ReportPage& page = *loaded->pages().front();
    return QSizeF(page.paperWidth, page.paperHeight);
}

report::PreparedPage PrinterCalibrationPage::make(const QSizeF& paper, const QString& printer, const QPointF& offset)
{
    report::PreparedPage page;
    // A page too small for the crosses and the explanation is no form.
    page.size = paper.width() >= 80 && paper.height() >= 60 ? paper : kFormSize;
    AddGrid(page);
    AddRulers(page);
    AddExplanation(page, printer, offset);
    const QList<QPointF> at = crosses(page.size);
    for (int i = 0; i < at.size(); ++i)
        AddCross(page, at.at(i), i == at.size() - 1);
    return page;
}

} // namespace qm
