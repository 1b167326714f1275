#include "exchange/XlsWorkbook.h"

#include <QRegularExpression>
#include <QSet>

#include <unicode/ucnv.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace qm {

namespace {

quint16 u16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b.at(at))) | quint16(quint8(b.at(at + 1))) << 8;
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

double f64(const QByteArray& b, qsizetype at)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | quint8(b.at(at + i));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK number: a double's high 30 bits or a 30-bit integer, maybe /100.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100.0 : value;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// ------------------------------------------------------- compound file

// The streams of a compound file (the container of .xls, .doc and of
// encrypted .xlsx), by name.
class CompoundFile {
public:
    // Nothing when the container is damaged.
    static std::optional<CompoundFile> parse(const QByteArray& file)
    {
        CompoundFile cf(file);
        if (!cf.load())
            return std::nullopt;
        return cf;
    }

    bool has(const QString& name) const { return find(name) >= 0; }
    std::optional<QByteArray> stream(const QString& name) const
    {
        const int i = find(name);
        if (i < 0)
            return std::nullopt;
        const Entry& e = m_entries.at(i);
        if (e.size < m_cutoff)
            return chain(m_miniStream, m_miniFat, e.start, 64, e.size);
        return chain(e.start, e.size);
    }

private:
    struct Entry {
        QString name;
        int type;
        quint32 start;
        quint64 size;
    };

    explicit CompoundFile(const QByteArray& file) : m_file(file) {}

    int find(const QString& name) const
    {
        for (int i = 0; i < m_entries.size(); ++i)
            if (m_entries.at(i).type == 2 && m_entries.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    bool sector(quint32 n, QByteArray* out) const
    {
        const qint64 at = (qint64(n) + 1) * m_sectorSize;
        if (n >= 0xFFFFFFFAu || at + m_sectorSize > m_file.size())
            return false;
        *out = m_file.mid(at, m_sectorSize);
        return true;
    }

    // A chain of sectors through the FAT, cut to `size` bytes.
    std::optional<QByteArray> chain(quint32 start, quint64 size) const
    {
        QByteArray data;
        QByteArray piece;
        quint32 n = start;
        while (quint64(data.size()) < size) {
            if (n >= quint32(m_fat.size()) || data.size() > m_file.size() || !sector(n, &piece))
                return std::nullopt;
            data += piece;
            n = m_fat.at(n);
        }
        data.truncate(qsizetype(size));
        return data;
    }

    // A chain of small sectors inside `pool` through `table`.
    static std::optional<QByteArray> chain(const QByteArray& pool, const QList<quint32>& table, quint32 start,
                                           int unit, quint64 size)
    {
        QByteArray data;
        quint32 n = start;
        while (quint64(data.size()) < size) {
            const qint64 at = qint64(n) * unit;
            if (n >= quint32(table.size()) || at + unit > pool.size() || data.size() > pool.size())
                return std::nullopt;
            data += pool.mid(at, unit);
            n = table.at(n);
        }
        data.truncate(qsizetype(size));
        return data;
    }

    bool load()
    {
        if (m_file.size() < 512 || !m_file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return false;
        const int shift = u16(m_file, 0x1E);
        if (shift != 9 && shift != 12)
            return false;
        m_sectorSize = 1 << shift;
        m_cutoff = u32(m_file, 0x38);

        // The FAT's sectors: 109 in the header, the rest in a DIFAT chain.
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors << u32(m_file, 0x4C + i * 4);
        quint32 difat = u32(m_file, 0x44);
        for (quint32 count = u32(m_file, 0x48), seen = 0; count > 0 && difat < 0xFFFFFFFAu; --count) {
            QByteArray s;
            if (!sector(difat, &s) || ++seen > 100000)
                return false;
            for (int i = 0; i + 4 < m_sectorSize; i += 4)
                fatSectors << u32(s, i);
            difat = u32(s, m_sectorSize - 4);
        }
        const quint32 fatCount = u32(m_file, 0x2C);
        for (quint32 i = 0; i < fatCount && i < quint32(fatSectors.size()); ++i) {
            QByteArray s;
            if (!sector(fatSectors.at(i), &s))
                return false;
            for (int j = 0; j < m_sectorSize; j += 4)
                m_fat << u32(s, j);
        }

        // The directory: every entry, the tree is not needed to find a stream by name.
        QByteArray directory;
        QByteArray s;
        QSet<quint32> visited;
        for (quint32 n = u32(m_file, 0x30); n < 0xFFFFFFFAu; n = m_fat.value(n, 0xFFFFFFFEu)) {
            if (visited.contains(n) || !sector(n, &s))
                return false;
            visited.insert(n);
            directory += s;
        }
        for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
            const int nameBytes = std::min<int>(u16(directory, at + 0x40), 64);
            QString name;
            for (int i = 0; i + 2 < nameBytes; i += 2)
                name += QChar(u16(directory, at + i));
            quint64 size = u32(directory, at + 0x78);
            if (m_sectorSize == 4096)
                size |= quint64(u32(directory, at + 0x7C)) << 32;
            m_entries.append({name, quint8(directory.at(at + 0x42)), u32(directory, at + 0x74), size});
        }
        if (m_entries.isEmpty() || m_entries.first().type != 5)
            return false;

        // Small streams live in the root's stream, in 64-byte pieces.
        QByteArray miniFat;
        visited.clear();
        for (quint32 n = u32(m_file, 0x3C); n < 0xFFFFFFFAu; n = m_fat.value(n, 0xFFFFFFFEu)) {
            if (visited.contains(n) || !sector(n, &s))
                return false;
            visited.insert(n);
            miniFat += s;
        }
        for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
            m_miniFat << u32(miniFat, at);
        const Entry& root = m_entries.first();
        if (root.size > 0) {
            const auto pool = chain(root.start, root.size);
            if (!pool)
                return false;
            m_miniStream = *pool;
        }
        return true;
    }

    QByteArray m_file;
    int m_sectorSize = 512;
    quint32 m_cutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_miniStream;
    QList<Entry> m_entries;
};

// ------------------------------------------------------------- records

struct Record {
    quint16 type = 0;
    QByteArray data;
};

// The records of the workbook stream from an offset on.
class Records {
public:
    Records(const QByteArray& stream, qsizetype at) : m_stream(stream), m_at(at) {}

    // False at the end of the stream or at a record cut short.
    bool next(Record& r)
    {
        if (m_at + 4 > m_stream.size())
            return false;
        r.type = u16(m_stream, m_at);
        const quint16 size = u16(m_stream, m_at + 2);
        if (m_at + 4 + size > m_stream.size())
            return false;
        r.data = m_stream.mid(m_at + 4, size);
        m_at += 4 + size;
        return true;
    }
    // The type of the next record, 0 at the end.
    quint16 peek() const { return m_at + 4 <= m_stream.size() ? u16(m_stream, m_at) : 0; }

private:
    const QByteArray& m_stream;
    qsizetype m_at;
};

// Reads a BIFF8 string that may go on in CONTINUE records: a string's
// characters start each continuation with a fresh flags byte.
class Pieces {
public:
    explicit Pieces(QList<QByteArray> pieces) : m_pieces(std::move(pieces)) {}

    bool bytes(int n, QByteArray* out)
    {
        out->clear();
        while (n > 0) {
            if (!ensure())
                return false;
            const QByteArray& p = m_pieces.at(m_piece);
            const int take = std::min<qsizetype>(n, p.size() - m_at);
            out->append(p.constData() + m_at, take);
            m_at += take;
            n -= take;
        }
        return true;
    }
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (!ensure())
                return false;
            const qint64 take = std::min<qint64>(n, m_pieces.at(m_piece).size() - m_at);
            m_at += take;
            n -= take;
        }
        return true;
    }

    // cch (2 bytes), flags, [runs], [ext], characters, [runs], [ext].
    bool string(QString* out)
    {
        QByteArray head;
        if (!bytes(3, &head))
            return false;
        int count = u16(head, 0);
        quint8 flags = quint8(head.at(2));
        QByteArray word;
        int runs = 0;
        qint64 ext = 0;
        if (flags & 0x08) {
            if (!bytes(2, &word))
                return false;
            runs = u16(word, 0);
        }
        if (flags & 0x04) {
            if (!bytes(4, &word))
                return false;
            ext = u32(word, 0);
        }
        out->clear();
        while (count > 0) {
            if (!ensure())
                return false;
            if (m_at == 0 && !m_first) {
                // A continuation: its own flags byte says how wide the rest is.
                flags = quint8(m_pieces.at(m_piece).at(0));
                m_at = 1;
            }
            m_first = false;
            const int width = (flags & 0x01) ? 2 : 1;
            const qsizetype left = m_pieces.at(m_piece).size() - m_at;
            const int here = std::min<qsizetype>(count, left / width);
            if (here == 0)
                return false;
            const QByteArray& p = m_pieces.at(m_piece);
            for (int i = 0; i < here; ++i, m_at += width)
                out->append(width == 2 ? QChar(u16(p, m_at)) : QChar(quint8(p.at(m_at))));
            count -= here;
        }
        m_first = true;
        return skip(qint64(runs) * 4) && skip(ext);
    }

private:
    // Moves to the next piece at the end of one.
    bool ensure()
    {
        while (m_piece < m_pieces.size() && m_at >= m_pieces.at(m_piece).size()) {
            ++m_piece;
            m_at = 0;
            m_first = false;
        }
        return m_piece < m_pieces.size();
    }

    QList<QByteArray> m_pieces;
    int m_piece = 0;
    qsizetype m_at = 0;
    bool m_first = true; // no flags byte to read at the start of the first piece
};

// A string inside one record: BIFF8 with a one- or two-byte count and a
// flags byte, BIFF5 bytes in the workbook's code page. Nothing when it
// runs past the record.
struct InlineString {
    QString text;
    qsizetype end = 0;
};

} // namespace

bool IsDateFormatCode(const QString& code)
{
    // Quoted texts, escaped characters and bracketed parts ([Red], [$-804])
    // say nothing about dates; elapsed-time codes ([h]) do.
    static const QRegularExpression noise(QStringLiteral(R"("[^"]*"|\\.|\[(?![hHmMsS]+\])[^\]]*\])"));
    QString bare = code;
    bare.remove(noise);
    static const QRegularExpression dateLetters(QStringLiteral("[dDmMyYhHsS]"));
    return bare.contains(dateLetters) && !bare.contains(QLatin1String("General"), Qt::CaseInsensitive);
}

QString XlsWorkbook::decodeBytes(const QByteArray& bytes) const
{
    if (m_codePage == 1200 || m_codePage == 0x8000 || m_codePage == 0x8001)
        return QString::fromLatin1(bytes);
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = "windows-" + QByteArray::number(m_codePage);
    UConverter* converter = ucnv_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        converter = ucnv_open(("cp" + QByteArray::number(m_codePage)).constData(), &status);
    }
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return QString::fromLatin1(bytes);
    text.truncate(length);
    return text;
}

namespace {

std::optional<InlineString> readString(const QByteArray& data, qsizetype at, bool wideCount, bool biff8,
                                       const std::function<QString(const QByteArray&)>& decode)
{
    const int countBytes = wideCount ? 2 : 1;
    if (at + countBytes > data.size())
        return std::nullopt;
    const int count = wideCount ? u16(data, at) : quint8(data.at(at));
    at += countBytes;
    if (!biff8) {
        if (at + count > data.size())
            return std::nullopt;
        return InlineString{decode(data.mid(at, count)), at + count};
    }
    if (at + 1 > data.size())
        return std::nullopt;
    const quint8 flags = quint8(data.at(at++));
    int runs = 0;
    qint64 ext = 0;
    if (flags & 0x08) {
        if (at + 2 > data.size())
            return std::nullopt;
        runs = u16(data, at);
        at += 2;
    }
    if (flags & 0x04) {
        if (at + 4 > data.size())
            return std::nullopt;
        ext = u32(data, at);
        at += 4;
    }
    const int width = (flags & 0x01) ? 2 : 1;
    if (at + qint64(count) * width > data.size())
        return std::nullopt;
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text += width == 2 ? QChar(u16(data, at + i * 2)) : QChar(quint8(data.at(at + i)));
    return InlineString{text, at + qint64(count) * width + qint64(runs) * 4 + ext};
}

} // namespace

std::unique_ptr<XlsWorkbook> XlsWorkbook::open(const QByteArray& bytes, QString* why)
{
    const auto container = CompoundFile::parse(bytes);
    if (!container) {
        *why = QStringLiteral("文件已损坏或不完整");
        return nullptr;
    }
    if (container->has(QStringLiteral("EncryptedPackage"))) {
        *why = QStringLiteral("文件设有密码保护，请在表格程序中取消密码后再导入");
        return nullptr;
    }
    auto stream = container->stream(QStringLiteral("Workbook"));
    if (!stream)
        stream = container->stream(QStringLiteral("Book"));
    if (!stream) {
        *why = container->has(QStringLiteral("WordDocument"))
                   ? QStringLiteral("这是 Word 文档，不是 Excel 表格")
                   : QStringLiteral("文件中没有 Excel 工作簿");
        return nullptr;
    }
    auto book = std::unique_ptr<XlsWorkbook>(new XlsWorkbook);
    book->m_stream = std::move(*stream);
    if (!book->readGlobals(why))
        return nullptr;
    return book;
}

bool XlsWorkbook::readGlobals(QString* why)
{
    Records records(m_stream, 0);
    Record r;
    if (!records.next(r) || r.type != 0x0809 || r.data.size() < 4) {
        *why = QStringLiteral("文件是 Excel 5.0 以前的格式，请在表格程序中另存为 .xlsx 后再导入");
        return false;
    }
    const quint16 version = u16(r.data, 0);
    if (version != 0x0600 && version != 0x0500) {
        *why = QStringLiteral("文件是不支持的 Excel 格式，请在表格程序中另存为 .xlsx 后再导入");
        return false;
    }
    m_biff8 = version == 0x0600;
    const auto decode = [this](const QByteArray& b) { return decodeBytes(b); };

    // Formats that show dates: the built-in ones, and own codes by their letters.
    QSet<int> dateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                             45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58};
    QList<int> styleFormats;
    bool ended = false;
    while (!ended && records.next(r)) {
        switch (r.type) {
        case 0x000A: // EOF
            ended = true;
            break;
        case 0x002F: // FILEPASS
            *why = QStringLiteral("文件设有密码保护，请在表格程序中取消密码后再导入");
            return false;
        case 0x0042: // CODEPAGE
            if (r.data.size() >= 2)
                m_codePage = u16(r.data, 0);
            break;
        case 0x0022: // DATEMODE
            if (r.data.size() >= 2)
                m_date1904 = u16(r.data, 0) == 1;
            break;
        case 0x041E: { // FORMAT
            if (r.data.size() < 2)
                break;
            const int id = u16(r.data, 0);
            const auto code = readString(r.data, 2, m_biff8, m_biff8, decode);
            if (code && IsDateFormatCode(code->text))
                dateFormats.insert(id);
            else
                dateFormats.remove(id);
            break;
        }
        case 0x00E0: // XF
            if (r.data.size() >= 4)
                styleFormats << u16(r.data, 2);
            break;
        case 0x0085: { // BOUNDSHEET
            if (r.data.size() < 6)
                break;
            const auto name = readString(r.data, 6, false, m_biff8, decode);
            // Worksheets only: charts and macro sheets hold no rows.
            if (name && quint8(r.data.at(5)) == 0)
                m_sheets.append({name->text, u32(r.data, 0)});
            break;
        }
        case 0x00FC: { // SST, maybe continued
            QList<QByteArray> pieces = {r.data.mid(8)};
            const quint32 count = r.data.size() >= 8 ? u32(r.data, 4) : 0;
            while (records.peek() == 0x003C && records.next(r))
                pieces << r.data;
            Pieces text(pieces);
            QString s;
            for (quint32 i = 0; i < count; ++i) {
                if (!text.string(&s))
                    break; // a short table: the strings read so far stand
                m_strings << s;
            }
            break;
        }
        default:
            break;
        }
    }
    for (int format : std::as_const(styleFormats))
        m_dateStyles << dateFormats.contains(format);
    return true;
}

QStringList XlsWorkbook::sheetNames() const
{
    QStringList names;
    for (const SheetEntry& s : m_sheets)
        names << s.name;
    return names;
}

bool XlsWorkbook::readSheet(int index, Sheet& sheet, QString* why) const
{
    sheet = {};
    if (index < 0 || index >= m_sheets.size()) {
        *why = QStringLiteral("工作表不存在");
        return false;
    }
    const QString name = m_sheets.at(index).name;
    Records records(m_stream, m_sheets.at(index).offset);
    Record r;
    if (!records.next(r) || r.type != 0x0809) {
        *why = QStringLiteral("工作表“%1”已损坏").arg(name);
        return false;
    }
    const auto decode = [this](const QByteArray& b) { return decodeBytes(b); };
    const double shift = m_date1904 ? 1462 : 0;
    auto put = [&](int row, int column, Cell cell) { sheet.rows[row][column] = std::move(cell); };
    auto number = [&](int row, int column, int style, double value) {
        Cell cell;
        cell.number = value;
        cell.kind = Cell::Number;
        if (m_dateStyles.value(style, false)) {
            cell.kind = Cell::Date;
            cell.number = value + shift;
        }
        put(row, column, cell);
    };
    auto text = [&](int row, int column, const QString& value) { put(row, column, {Cell::Text, value, 0}); };
    std::optional<std::pair<int, int>> pendingFormula; // the cell a STRING record belongs to

    bool ended = false;
    while (!ended && records.next(r)) {
        const QByteArray& d = r.data;
        const bool cell = d.size() >= 6;
        const int row = cell ? u16(d, 0) : 0;
        const int column = cell ? u16(d, 2) : 0;
        const int style = cell ? u16(d, 4) : 0;
        switch (r.type) {
        case 0x000A: // EOF
            ended = true;
            break;
        case 0x0203: // NUMBER
            if (d.size() >= 14)
                number(row, column, style, f64(d, 6));
            break;
        case 0x027E: // RK
            if (d.size() >= 10)
                number(row, column, style, rkValue(u32(d, 6)));
            break;
        case 0x00BD: // MULRK: style and value for a run of columns
            for (qsizetype at = 4, c = column; at + 6 <= d.size() - 2; at += 6, ++c)
                number(row, int(c), u16(d, at), rkValue(u32(d, at + 2)));
            break;
        case 0x00FD: // LABELSST
            if (d.size() >= 10)
                text(row, column, m_strings.value(int(u32(d, 6))));
            break;
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING
            if (const auto s = readString(d, 6, true, m_biff8, decode); s && cell)
                text(row, column, s->text);
            break;
        case 0x0205: // BOOLERR
            if (d.size() >= 8) {
                if (d.at(7) == 0)
                    put(row, column, {Cell::Boolean, {}, double(quint8(d.at(6)) != 0)});
                else
                    put(row, column, {Cell::Error, errorText(quint8(d.at(6))), 0});
            }
            break;
        case 0x0006: // FORMULA: its last result
            if (d.size() >= 14) {
                if (u16(d, 12) != 0xFFFF) {
                    number(row, column, style, f64(d, 6));
                } else {
                    switch (quint8(d.at(6))) {
                    case 0: pendingFormula = {row, column}; break;
                    case 1: put(row, column, {Cell::Boolean, {}, double(quint8(d.at(8)) != 0)}); break;
                    case 2: put(row, column, {Cell::Error, errorText(quint8(d.at(8))), 0}); break;
                    default: break; // an empty text
                    }
                }
            }
            break;
        case 0x0207: // STRING: the text a formula gave
            if (pendingFormula) {
                if (const auto s = readString(d, 0, true, m_biff8, decode))
                    text(pendingFormula->first, pendingFormula->second, s->text);
                pendingFormula.reset();
            }
            break;
        case 0x00E5: // MERGEDCELLS
            if (d.size() >= 2)
                for (qsizetype at = 2, n = u16(d, 0); n > 0 && at + 8 <= d.size(); --n, at += 8)
                    sheet.merges.append({u16(d, at), u16(d, at + 2), u16(d, at + 4), u16(d, at + 6)});
            break;
        default:
            break;
        }
    }
    if (!ended) {
        *why = QStringLiteral("工作表“%1”不完整，文件可能已损坏").arg(name);
        return false;
    }
    return true;
}

} // namespace qm
