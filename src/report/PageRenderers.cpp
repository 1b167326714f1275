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

PdfPageSink::PdfPageSink(const QString& path) : m_path(path) {}

PdfPageSink::~PdfPageSink()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

bool PdfPageSink::begin()
{
    m_writer = std::make_unique<QPdfWriter>(m_path);
    m_writer->setResolution(m_dpi);
    m_writer->setCreator(QStringLiteral("Quillmark"));
    if (!m_title.isEmpty())
        m_writer->setTitle(m_title);
    m_pages = 0;
    return true;
}

bool PdfPageSink::addPage(const PreparedPage& page)
{
    if (!m_writer && !begin())
        return false;
    m_writer->setPageLayout(LayoutFor(page));
    if (m_pages == 0) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) {
            m_error = QStringLiteral("无法写入文件：%1").arg(m_path);
            return false;
        }
    } else if (!m_writer->newPage()) {
        m_error = QStringLiteral("无法写入文件：%1").arg(m_path);
        return false;
    }
    ++m_pages;
    m_painter->resetTransform();
    m_painter->setTransform(PagePainter::mmToDevice(m_dpi, m_dpi));
    PagePaintOptions options;
    options.drawBackground = m_background < 0 ? page.printBackground : m_background == 1;
    if (m_forPrinter)
        options.offset = page.printerOffset + m_extraOffset;
    PagePainter::paint(*m_painter, page, options);
    return true;
}

bool PdfPageSink::finish()
{
    if (!m_writer)
        return false;
    bool ok = true;
    if (m_painter) {
        ok = m_painter->end();
        m_painter.reset();
    } else {
        // No pages: still a valid (empty) document.
        QPainter empty;
        ok = empty.begin(m_writer.get()) && empty.end();
    }
    m_writer.reset();
    if (!ok) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("无法写入文件：%1").arg(m_path);
        return false;
    }
    return FixToUnicodeMaps(m_path, &m_error);
}

// ------------------------------------------------------------------ PNG

PngPageSink::PngPageSink(const QString& folder, double dpi, const QString& prefix)
    : m_folder(folder), m_prefix(prefix), m_dpi(dpi)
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
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("无法创建文件夹：%1").arg(m_folder);
        return false;
    }
    const QString path =
        QDir(m_folder).filePath(QStringLiteral("%1-%2.png").arg(m_prefix).arg(m_files.size() + 1, 4, 10, QLatin1Char('0')));
    if (!renderPage(page, m_dpi, m_background).save(path, "PNG")) {
        m_error = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    m_files.append(path);
    return true;
}

} // namespace qm::report
