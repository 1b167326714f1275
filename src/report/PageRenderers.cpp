#include "report/PageRenderers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>

#include <algorithm>
#include <cstring>

namespace qm::report {

QPageLayout LayoutFor(const PreparedPage& page)
{
    // The sheet exactly as the printer feeds it, never turned: a continuous
    // form 241 wide and 139.7 long is a page 241 × 139.7, upright. Turning it
    // into a narrower page plus landscape makes a tractor printer feed 241 mm
    // per form and print the image on its side.
    const QPageSize size(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Radical code points (U+2E80–U+2FDF) mapped to the unified ideograph drawn
// with the same glyph: 日 for ⽇, 门 for ⻔.
namespace {

const QHash<ushort, ushort>& RadicalMap()
{
    static const QHash<ushort, ushort> map = [] {
        QHash<ushort, ushort> result;
        for (ushort r = 0x2F00; r <= 0x2FD5; ++r) {
            const QString folded = QString(QChar(r)).normalized(QString::NormalizationForm_KC);
            if (folded.size() == 1 && folded[0].unicode() >= 0x3400)
                result.insert(r, folded[0].unicode());
        }
        // The supplement has no decompositions: ask the font which ideograph
        // shares each radical's glyph.
        QFont font(PagePainter::defaultFontFamily());
        const QRawFont raw = QRawFont::fromFont(font);
        if (raw.isValid()) {
            QString ideographs;
            for (ushort u = 0x4E00; u <= 0x9FFF; ++u)
                ideographs.append(QChar(u));
            const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
            QHash<quint32, ushort> byGlyph;
            for (int i = 0; i < glyphs.size(); ++i)
                if (glyphs[i] != 0 && !byGlyph.contains(glyphs[i]))
                    byGlyph.insert(glyphs[i], ushort(0x4E00 + i));
            for (ushort r = 0x2E80; r <= 0x2FDF; ++r) {
                const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(r)));
                if (!g.isEmpty() && g[0] != 0 && byGlyph.contains(g[0]))
                    result.insert(r, byGlyph.value(g[0]));
            }
        }
        return result;
    }();
    return map;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// The PDF writer names each glyph's character by the first code point the
// font maps to it, and CJK fonts draw radicals with the glyphs of ideographs:
// copied or extracted text would read ⽇期 for 日期. The character maps are
// plain text of a fixed width per code, so they are corrected in place.
bool FixToUnicodeMaps(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    uchar* data = file.map(0, size);
    if (!data) {
        *error = file.errorString();
        return false;
    }
    const QHash<ushort, ushort>& map = RadicalMap();
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    static const char open[] = "begincmap";
    static const char close[] = "endcmap";
    const char* at = begin;
    while (true) {
        at = std::search(at, end, open, open + sizeof(open) - 1);
        if (at == end)
            break;
        const char* stop = std::search(at, end, close, close + sizeof(close) - 1);
        for (const char* p = at; p + 6 <= stop; ++p) {
            if (p[0] != '<' || p[5] != '>')
                continue;
            int v = 0;
            bool hex = true;
            for (int i = 1; i <= 4 && hex; ++i) {
                const int h = HexValue(p[i]);
                hex = h >= 0;
                v = v * 16 + h;
            }
            if (!hex || v < 0x2E80 || v > 0x2FDF)
                continue;
            const auto it = map.constFind(ushort(v));
            if (it == map.cend())
                continue;
            char* w = reinterpret_cast<char*>(data) + (p - begin) + 1;
            const QByteArray replacement = QByteArray::number(*it, 16).toUpper().rightJustified(4, '0');
            std::memcpy(w, replacement.constData(), 4);
        }
        at = stop;
    }
    file.unmap(data);
    file.close();
    return true;
}


// ------------------------------------------------------------------ PDF

PdfPageSink::PdfPageSink(const QString& path) : path_(path) {}

PdfPageSink::~PdfPageSink()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

bool PdfPageSink::begin()
{
    writer_ = std::make_unique<QPdfWriter>(path_);
    writer_->setResolution(dpi_);
    writer_->setCreator(QStringLiteral("Quillmark"));
    if (!title_.isEmpty())
        writer_->setTitle(title_);
    pages_ = 0;
    return true;
}

bool PdfPageSink::addPage(const PreparedPage& page)
{
    if (!writer_ && !begin())
        return false;
    writer_->setPageLayout(LayoutFor(page));
    if (pages_ == 0) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(writer_.get())) {
            error_ = QStringLiteral("无法写入文件：%1").arg(path_);
            return false;
        }
    } else if (!writer_->newPage()) {
        error_ = QStringLiteral("无法写入文件：%1").arg(path_);
        return false;
    }
    ++pages_;
    painter_->resetTransform();
    painter_->setTransform(PagePainter::mmToDevice(dpi_, dpi_));
    PagePaintOptions options;
    options.drawBackground = background_ < 0 ? page.printBackground : background_ == 1;
    if (forPrinter_)
        options.offset = page.printerOffset + extraOffset_;
    PagePainter::paint(*painter_, page, options);
    return true;
}

bool PdfPageSink::finish()
{
    if (!writer_)
        return false;
    bool ok = true;
    if (painter_) {
        ok = painter_->end();
        painter_.reset();
    } else {
        // No pages: still a valid (empty) document.
        QPainter empty;
        ok = empty.begin(writer_.get()) && empty.end();
    }
    writer_.reset();
    if (!ok) {
        if (error_.isEmpty())
            error_ = QStringLiteral("无法写入文件：%1").arg(path_);
        return false;
    }
    return FixToUnicodeMaps(path_, &error_);
}

// ------------------------------------------------------------------ PNG

PngPageSink::PngPageSink(const QString& folder, double dpi, const QString& prefix)
    : folder_(folder), prefix_(prefix), dpi_(dpi)
{
}

QImage PngPageSink::renderPage(const PreparedPage& page, double dpi, bool drawBackground)
{
    const QSize pixels(std::max(1, int(page.size.width() / 25.4 * dpi + 0.5)),
                       std::max(1, int(page.size.height() / 25.4 * dpi + 0.5)));
    QImage image(pixels, QImage::Format_RGB32);
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(PagePainter::mmToDevice(dpi, dpi));
    PagePaintOptions options;
    options.drawBackground = drawBackground;
    options.fillWhite = true;
    PagePainter::paint(painter, page, options);
    painter.end();
    return image;
}

bool PngPageSink::addPage(const PreparedPage& page)
{
    if (!QDir().mkpath(folder_)) {
        error_ = QStringLiteral("无法创建文件夹：%1").arg(folder_);
        return false;
    }
    const QString path =
        QDir(folder_).filePath(QStringLiteral("%1-%2.png").arg(prefix_).arg(files_.size() + 1, 4, 10, QLatin1Char('0')));
    if (!renderPage(page, dpi_, background_).save(path, "PNG")) {
        error_ = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    files_.append(path);
    return true;
}

} // namespace qm::report
