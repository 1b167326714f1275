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

namespace {

// Code points that CJK fonts draw with the glyph of a common ideograph:
// the radicals (U+2E80–U+2FDF) and some rare ideographs of Extension A
// (U+3400–U+4DBF), 㬵 drawn as 胶.
bool SharesCommonGlyph(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3400 && c <= 0x4DBF);
}

// Each such code point mapped to the common ideograph drawn with the same
// glyph: 日 for ⽇, 门 for ⻔, 胶 for 㬵.
const QHash<ushort, ushort>& CommonIdeographMap()
{
    static const QHash<ushort, ushort> map = [] {
        QHash<ushort, ushort> result;
        for (ushort r = 0x2F00; r <= 0x2FD5; ++r) {
            const QString folded = QString(QChar(r)).normalized(QString::NormalizationForm_KC);
            if (folded.size() == 1 && folded[0].unicode() >= 0x4E00)
                result.insert(r, folded[0].unicode());
        }
        // Ask the font which ideograph shares each one's glyph.
        QFont font(PagePainter::defaultFontFamily());
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            return result;
        auto glyphsOf = [&raw](ushort from, ushort to) {
            QString text;
            for (uint u = from; u <= to; ++u)
                text.append(QChar(ushort(u)));
            return raw.glyphIndexesForString(text);
        };
        const QList<quint32> common = glyphsOf(0x4E00, 0x9FFF);
        QHash<quint32, ushort> byGlyph;
        for (int i = 0; i < common.size(); ++i)
            if (common[i] != 0 && !byGlyph.contains(common[i]))
                byGlyph.insert(common[i], ushort(0x4E00 + i));
        // The glyph decides: ⼾ is drawn as 户, though it decomposes to 戶.
        for (const auto& [from, to] : {std::pair<ushort, ushort>{0x2E80, 0x2FDF}, {0x3400, 0x4DBF}}) {
            const QList<quint32> glyphs = glyphsOf(from, to);
            for (int i = 0; i < glyphs.size(); ++i) {
                const ushort u = ushort(from + i);
                if (glyphs[i] != 0 && byGlyph.contains(glyphs[i]))
                    result.insert(u, byGlyph.value(glyphs[i]));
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

// The code of a <XXXX> token of four hex digits at p, or -1.
int Code4(const char* p, const char* end)
{
    if (end - p < 6 || p[0] != '<' || p[5] != '>')
        return -1;
    int v = 0;
    for (int i = 1; i <= 4; ++i) {
        const int h = HexValue(p[i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// The hex tokens and brackets of a character map, in order.
struct CMapToken {
    const char* at;
    char kind; // '<' a hex string, '[' or ']'
};

std::vector<CMapToken> Tokens(const char* from, const char* to)
{
    std::vector<CMapToken> tokens;
    for (const char* p = from; p < to; ++p) {
        if (*p == '[' || *p == ']') {
            tokens.push_back({p, *p});
        } else if (*p == '<') {
            tokens.push_back({p, '<'});
            while (p < to && *p != '>')
                ++p;
        }
    }
    return tokens;
}

// The tokens of a section that name a character for one glyph each: the
// second of a bfchar pair, the target of a bfrange of one code, every entry
// of a bfrange's array. The first code of a range that counts up is left:
// changing it would change the characters of the codes after it.
std::vector<const char*> TargetTokens(const char* from, const char* to, bool ranges)
{
    const std::vector<CMapToken> tokens = Tokens(from, to);
    std::vector<const char*> targets;
    size_t i = 0;
    while (i < tokens.size()) {
        if (!ranges) {
            if (i + 1 < tokens.size() && tokens[i].kind == '<' && tokens[i + 1].kind == '<')
                targets.push_back(tokens[i + 1].at);
            i += 2;
            continue;
        }
        if (i + 2 >= tokens.size() || tokens[i].kind != '<' || tokens[i + 1].kind != '<')
            break;
        const int low = Code4(tokens[i].at, to);
        const int high = Code4(tokens[i + 1].at, to);
        if (tokens[i + 2].kind == '[') {
            size_t j = i + 3;
            for (; j < tokens.size() && tokens[j].kind == '<'; ++j)
                targets.push_back(tokens[j].at);
            i = j + 1;
        } else {
            if (low >= 0 && low == high)
                targets.push_back(tokens[i + 2].at);
            i += 3;
        }
    }
    return targets;
}

const char* Find(const char* from, const char* end, const char* word)
{
    const size_t n = std::strlen(word);
    const char* at = std::search(from, end, word, word + n);
    return at;
}

} // namespace

void DrawnCharacters::add(const PreparedPage& page)
{
    for (const PagePrimitive& item : page.items)
        if (item.kind == PagePrimitive::Kind::Text)
            for (const QChar c : item.text)
                m_drawn.set(c.unicode());
}

// The PDF writer names each glyph's character by the lowest code point the
// font maps to it, and CJK fonts draw radicals and some rare ideographs with
// the glyphs of common ideographs: copied or extracted text would read ⽇期
// for 日期 and 㬵带 for 胶带. A rare code point stays only where the pages
// drew it and not the common one. The character maps are plain text of a
// fixed width per code, so they are corrected in place.
bool FixToUnicodeMaps(const QString& path, QString* error, const DrawnCharacters* drawn)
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
    const QHash<ushort, ushort>& map = CommonIdeographMap();
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    for (const char* at = Find(begin, end, "begincmap"); at != end;) {
        const char* stop = Find(at, end, "endcmap");
        for (const bool ranges : {false, true}) {
            const char* open = ranges ? "beginbfrange" : "beginbfchar";
            const char* close = ranges ? "endbfrange" : "endbfchar";
            for (const char* section = Find(at, stop, open); section != stop;) {
                section += std::strlen(open);
                const char* sectionEnd = Find(section, stop, close);
                for (const char* target : TargetTokens(section, sectionEnd, ranges)) {
                    const int v = Code4(target, sectionEnd);
                    if (v < 0 || !SharesCommonGlyph(char32_t(v)))
                        continue;
                    const auto it = map.constFind(ushort(v));
                    if (it == map.cend() || (drawn && drawn->contains(char16_t(v)) && !drawn->contains(*it)))
                        continue;
                    char* w = reinterpret_cast<char*>(data) + (target - begin) + 1;
                    const QByteArray replacement = QByteArray::number(*it, 16).toUpper().rightJustified(4, '0');
                    std::memcpy(w, replacement.constData(), 4);
                }
                section = sectionEnd == stop ? stop : Find(sectionEnd, stop, open);
            }
        }
        at = stop == end ? end : Find(stop, end, "begincmap");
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
    m_drawn.add(page);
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
    return FixToUnicodeMaps(m_path, &m_error, &m_drawn);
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
