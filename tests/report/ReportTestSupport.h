#pragma once

#include "report/PreparedPage.h"
#include "report/ReportDataset.h"
#include "report/ReportObjects.h"
#include "report/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <memory>

namespace qm::report::test {

inline QString FixturePath(const QString& name)
{
    // Named by the build: __FILE__ may be relative to wherever the compiler ran.
    return QStringLiteral(QM_REPORT_FIXTURES "/") + name;
}

inline QByteArray ReadFixture(const QString& name)
{
    QFile file(FixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// stdout of a command-line tool (pdftotext, pdffonts, unzip); empty when it fails.
inline QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline TextObject* AddText(ReportTemplate& report, ReportBand& band, const QString& name, const QRectF& rect,
                           const QString& text)
{
    auto object = std::make_unique<TextObject>(name);
    object->setGeometry(rect.x(), rect.y(), rect.width(), rect.height());
    object->text = text;
    return static_cast<TextObject*>(report.insertObject(band, std::move(object)));
}

template <class T> T* AddObject(ReportTemplate& report, ReportBand& band, const QString& name, const QRectF& rect)
{
    auto object = std::make_unique<T>(name);
    object->setGeometry(rect.x(), rect.y(), rect.width(), rect.height());
    return static_cast<T*>(report.insertObject(band, std::move(object)));
}

// A page of width × height mm with 5 mm margins.
inline ReportPage* AddPage(ReportTemplate& report, double width, double height)
{
    ReportPage* page = report.addPage(QStringLiteral("Page%1").arg(report.pages().size() + 1));
    page->paperWidth = width;
    page->paperHeight = height;
    page->marginLeft = page->marginTop = page->marginRight = page->marginBottom = 5;
    return page;
}

inline ReportBand* AddBand(ReportPage& page, BandKind kind, const QString& name, double height,
                           const QString& dataset = {})
{
    ReportBand* band = page.addBand(kind, name);
    band->height = height;
    band->dataset = dataset;
    return band;
}

// Note lines: BillCode "XS0001" on every row (the note joined with its
// lines), Code "P001"…, Name "商品1"…, Qty i, Price 2.5, Money i * 2.5.
inline std::unique_ptr<MemoryDataset> Lines(const QString& name, int count, const QString& billCode = QStringLiteral("XS0001"))
{
    auto data = std::make_unique<MemoryDataset>(name, QStringList{"BillCode", "Code", "Name", "Qty", "Price", "Money"});
    for (int i = 1; i <= count; ++i)
        data->appendRow({billCode, QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i), i,
                         2.5, i * 2.5});
    return data;
}

// The texts a page shows (drawing order), of one object or of all; the empty
// frames of blank rows are left out.
inline QStringList Texts(const PreparedPage& page, const QString& objectName = {})
{
    QStringList result;
    for (const PagePrimitive& item : page.items)
        if (item.kind == PagePrimitive::Kind::Text && !item.text.isEmpty()
            && (objectName.isEmpty() || item.objectName == objectName))
            result.append(item.text);
    return result;
}

inline QList<const PagePrimitive*> Items(const PreparedPage& page, const QString& objectName)
{
    QList<const PagePrimitive*> result;
    for (const PagePrimitive& item : page.items)
        if (item.objectName == objectName)
            result.append(&item);
    return result;
}

// A stable text form of a page for golden files: one line per item, lengths
// to 0.01 mm.
inline QString Dump(const PreparedPage& page)
{
    auto n = [](double v) { return QString::number(v, 'f', 2); };
    auto box = [&](const QRectF& r) {
        return QStringLiteral("[%1 %2 %3 %4]").arg(n(r.x()), n(r.y()), n(r.width()), n(r.height()));
    };
    QString out = QStringLiteral("page %1/%2 copy \"%3\" size %4x%5 offset %6,%7 background %8\n")
                      .arg(page.pageNumber)
                      .arg(page.pageCount)
                      .arg(page.copyName, n(page.size.width()), n(page.size.height()), n(page.printerOffset.x()),
                           n(page.printerOffset.y()))
                      .arg(page.background.isNull() ? QStringLiteral("none")
                                                    : (page.printBackground ? QStringLiteral("printed")
                                                                            : QStringLiteral("screen")));
    for (const PagePrimitive& item : page.items) {
        const QString pen = QStringLiteral("pen=%1/%2/%3").arg(n(item.pen.width), item.pen.color.name(), toWord(item.pen.style));
        switch (item.kind) {
        case PagePrimitive::Kind::Text:
            out += QStringLiteral("text %1 %2 \"%3\" font=%4/%5%6%7%8 color=%9")
                       .arg(item.objectName, box(item.rect), item.text, item.font.family, n(item.font.pointSize),
                            item.font.bold ? QStringLiteral("/b") : QString(),
                            item.font.italic ? QStringLiteral("/i") : QString(),
                            item.font.underline ? QStringLiteral("/u") : QString(), item.color.name());
            out += QStringLiteral(" align=%1/%2 wrap=%3 rot=%4 borders=%5 %6 fill=%7\n")
                       .arg(toWord(item.hAlign), toWord(item.vAlign))
                       .arg(item.wordWrap ? 1 : 0)
                       .arg(item.rotation)
                       .arg(item.borders)
                       .arg(pen, item.fill.name(QColor::HexArgb));
            break;
        case PagePrimitive::Kind::Line:
            out += QStringLiteral("line %1 %2,%3 -> %4,%5 %6\n")
                       .arg(item.objectName, n(item.rect.left()), n(item.rect.top()), n(item.rect.right()),
                            n(item.rect.bottom()), pen);
            break;
        case PagePrimitive::Kind::Rect:
            out += QStringLiteral("rect %1 %2 %3 fill=%4 radius=%5\n")
                       .arg(item.objectName, box(item.rect), pen, item.fill.name(QColor::HexArgb), n(item.cornerRadius));
            break;
        case PagePrimitive::Kind::Picture:
            out += QStringLiteral("picture %1 %2 %3x%4 %5\n")
                       .arg(item.objectName, box(item.rect))
                       .arg(item.image.width())
                       .arg(item.image.height())
                       .arg(toWord(item.scaling));
            break;
        case PagePrimitive::Kind::Barcode:
            out += QStringLiteral("barcode %1 %2 bars=%3 color=%4\n")
                       .arg(item.objectName, box(item.rect))
                       .arg(item.path.elementCount() / 5)
                       .arg(item.color.name());
            break;
        case PagePrimitive::Kind::CheckBox:
            out += QStringLiteral("check %1 %2 %3 %4 frame=%5 %6\n")
                       .arg(item.objectName, box(item.rect), item.checked ? QStringLiteral("checked") : QStringLiteral("clear"),
                            toWord(item.checkStyle))
                       .arg(item.showFrame ? 1 : 0)
                       .arg(pen);
            break;
        case PagePrimitive::Kind::Drawing:
            out += QStringLiteral("drawing %1 %2 %3\n").arg(item.objectName, box(item.rect)).arg(item.drawing.isNull() ? "empty" : "recorded");
            break;
        }
    }
    return out;
}

} // namespace qm::report::test
