#include "exchange/SpreadsheetReader.h"

#include "exchange/XlsWorkbook.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <unicode/ucnv.h>
#include <zip.h>

#include <cmath>

namespace qm {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A number as a clerk typed it: the shortest text that reads back the same
// at 15 significant digits, never in exponent form for ordinary values.
QString numberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'f', 15 - std::max(0, int(std::floor(std::log10(std::fabs(value)))) + 1));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// A spreadsheet date serial (days since 1899-12-30) as text.
QString serialDateText(double serial)
{
    const qint64 whole = static_cast<qint64>(std::floor(serial));
    const qint64 seconds = std::llround((serial - double(whole)) * 86400.0);
    const QDate day = QDate(1899, 12, 30).addDays(whole);
    if (seconds == 0)
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    if (whole == 0)
        return time.toString(QStringLiteral("HH:mm:ss"));
    return QDateTime(day.addDays(seconds / 86400), time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "C12" → column 2 (from 0) and row 11 (from 0); -1 when unreadable.
std::pair<int, int> cellPosition(QStringView ref)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok)
        return {-1, -1};
    return {column - 1, row - 1};
}

// Writes `value` at `column`, padding with empty cells.
void setCell(QStringList& cells, int column, const QString& value)
{
    while (cells.size() <= column)
        cells << QString();
    cells[column] = value;
}

void dropTrailingEmpty(QStringList& cells)
{
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
}

// --------------------------------------------------------------------- xlsx

class ZipArchive {
public:
    explicit ZipArchive(const QString& path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    }
    ~ZipArchive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool contains(const QString& name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }

    // Streams an entry in pieces; false when it is missing or damaged.
    bool read(const QString& name, const std::function<bool(const QByteArray&)>& piece) const
    {
        zip_file_t* file = zip_fopen(m_zip, name.toUtf8().constData(), 0);
        if (!file)
            return false;
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            if (!piece(QByteArray::fromRawData(buffer.constData(), qsizetype(n))))
                break;
        }
        // A damaged entry shows as a failed checksum when it is closed.
        if (zip_fclose(file) != 0)
            ok = false;
        return ok;
    }

    std::optional<QByteArray> readAll(const QString& name) const
    {
        QByteArray all;
        if (!read(name, [&all](const QByteArray& piece) {
                all.append(piece);
                return true;
            }))
            return std::nullopt;
        return all;
    }

private:
    zip_t* m_zip = nullptr;
};

// Where the reader is inside a cell or a shared string: text is taken from
// <v> and from the <t> of a string, not from phonetic runs (<rPh>), whose
// <t> are reading hints. Kept token by token, so the text of an element may
// arrive in several pieces of the archive.
struct TextState {
    bool inValue = false;   // <v>
    bool inText = false;    // <t>
    bool phonetic = false;  // <rPh>

    void start(QStringView name)
    {
        if (name == u"v")
            inValue = true;
        else if (name == u"t")
            inText = true;
        else if (name == u"rPh")
            phonetic = true;
    }
    void end(QStringView name)
    {
        if (name == u"v")
            inValue = false;
        else if (name == u"t")
            inText = false;
        else if (name == u"rPh")
            phonetic = false;
    }
    bool takes() const { return inValue || (inText && !phonetic); }
};

class XlsxReader : public SpreadsheetReader {
public:
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, QString* error)
    {
        auto reader = std::unique_ptr<XlsxReader>(new XlsxReader(path));
        if (!reader->m_zip.isOpen() || !reader->load()) {
            *error = QStringLiteral("文件“%1”已损坏或不完整，无法读取。").arg(shown(path));
            return nullptr;
        }
        if (reader->m_names.isEmpty()) {
            *error = QStringLiteral("文件“%1”中没有工作表。").arg(shown(path));
            return nullptr;
        }
        return reader;
    }

    QStringList sheetNames() const override { return m_names; }

    // By row: the merged cells of the row and the top-left cell of each
    // one's range, the top-left cells themselves included.
    using Merges = QHash<int, QList<std::pair<int, std::pair<int, int>>>>;

    bool readRows(int sheet, const RowHandler& row, QString* error) const override
    {
        if (sheet < 0 || sheet >= m_parts.size()) {
            *error = QStringLiteral("工作表不存在。");
            return false;
        }
        const QString part = m_parts.at(sheet);
        Merges merged;
        if (!readMerges(part, merged)) {
            *error = QStringLiteral("工作表“%1”已损坏，无法读取。").arg(m_names.at(sheet));
            return false;
        }
        QHash<std::pair<int, int>, QString> topLeftValues;

        QXmlStreamReader xml;
        int nextRow = 0; // from 0
        QStringList cells;
        int rowIndex = -1;
        int column = -1;
        QString type;
        int style = 0;
        QString value;
        bool stopped = false;
        bool inCell = false;
        TextState text;

        auto emitRow = [&](int index, QStringList rowCells) {
            // A merged range shows its top-left value in every cell.
            for (const auto& [c, from] : merged.value(index)) {
                if (from.first == index)
                    continue; // filled below, once the row's own cells are known
                const QString v = topLeftValues.value(from);
                if (!v.isEmpty())
                    setCell(rowCells, c, v);
            }
            for (const auto& [c, from] : merged.value(index)) {
                if (from.first != index)
                    continue;
                if (from.second == c)
                    topLeftValues.insert(from, rowCells.value(c));
                else if (!rowCells.value(from.second).isEmpty())
                    setCell(rowCells, c, rowCells.value(from.second));
            }
            dropTrailingEmpty(rowCells);
            // Rows the sheet skips are empty rows.
            while (nextRow < index) {
                if (!row(nextRow + 1, {}))
                    return false;
                ++nextRow;
            }
            nextRow = index + 1;
            return row(index + 1, rowCells);
        };

        auto handle = [&]() -> bool {
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    const auto name = xml.name();
                    if (name == u"row") {
                        const QStringView r = xml.attributes().value(QLatin1String("r"));
                        rowIndex = r.isEmpty() ? nextRow : r.toInt() - 1;
                        cells.clear();
                        column = -1;
                    } else if (name == u"c") {
                        const auto attributes = xml.attributes();
                        const QStringView ref = attributes.value(QLatin1String("r"));
                        column = ref.isEmpty() ? column + 1 : cellPosition(ref).first;
                        type = attributes.value(QLatin1String("t")).toString();
                        style = attributes.value(QLatin1String("s")).toInt();
                        value.clear();
                        text = {};
                        inCell = true;
                    } else if (inCell) {
                        text.start(name);
                    }
                } else if (token == QXmlStreamReader::Characters) {
                    if (inCell && text.takes())
                        value += xml.text();
                } else if (token == QXmlStreamReader::EndElement) {
                    const auto name = xml.name();
                    text.end(name);
                    if (name == u"c" && inCell) {
                        inCell = false;
                        if (column >= 0)
                            setCell(cells, column, cellText(type, style, value));
                    } else if (name == u"row") {
                        if (!emitRow(rowIndex, cells)) {
                            stopped = true;
                            return false;
                        }
                    } else if (name == u"sheetData") {
                        return false; // the rest is not rows
                    }
                }
            }
            return true;
        };

        bool finished = false;
        const bool read = m_zip.read(part, [&](const QByteArray& piece) {
            xml.addData(piece);
            if (!handle()) {
                finished = true;
                return false;
            }
            return true;
        });
        if (stopped)
            return true;
        if (!read || !finished || (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)) {
            *error = QStringLiteral("工作表“%1”已损坏，无法读取。").arg(m_names.at(sheet));
            return false;
        }
        return true;
    }

private:
    explicit XlsxReader(const QString& path) : m_zip(path) {}

    bool load()
    {
        const auto workbook = m_zip.readAll(QStringLiteral("xl/workbook.xml"));
        const auto relations = m_zip.readAll(QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (!workbook || !relations)
            return false;
        QHash<QString, QString> targets;
        QXmlStreamReader rels(*relations);
        while (rels.readNextStartElement() || !rels.atEnd()) {
            if (rels.isStartElement() && rels.name() == u"Relationship") {
                QString target = rels.attributes().value(QLatin1String("Target")).toString();
                target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), QDir::cleanPath(target));
            }
            if (rels.hasError())
                return false;
        }
        QXmlStreamReader book(*workbook);
        while (!book.atEnd()) {
            book.readNext();
            if (book.isStartElement() && book.name() == u"sheet") {
                const auto a = book.attributes();
                QString id;
                for (const QXmlStreamAttribute& attribute : a)
                    if (attribute.name() == u"id")
                        id = attribute.value().toString();
                const QString part = targets.value(id);
                if (part.isEmpty() || !m_zip.contains(part))
                    continue; // a chart sheet or a dangling entry
                m_names << a.value(QLatin1String("name")).toString();
                m_parts << part;
            }
        }
        if (book.hasError())
            return false;
        return loadSharedStrings() && loadStyles();
    }

    bool loadSharedStrings()
    {
        const QString name = QStringLiteral("xl/sharedStrings.xml");
        if (!m_zip.contains(name))
            return true;
        QXmlStreamReader xml;
        TextState text;
        QString current;
        bool inString = false;
        bool ok = m_zip.read(name, [&](const QByteArray& piece) {
            xml.addData(piece);
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                case QXmlStreamReader::StartElement:
                    if (xml.name() == u"si") {
                        inString = true;
                        current.clear();
                        text = {};
                    } else {
                        text.start(xml.name());
                    }
                    break;
                case QXmlStreamReader::Characters:
                    if (inString && text.inText && !text.phonetic)
                        current += xml.text();
                    break;
                case QXmlStreamReader::EndElement:
                    text.end(xml.name());
                    if (xml.name() == u"si") {
                        m_strings << current;
                        inString = false;
                    }
                    break;
                default:
                    break;
                }
            }
            return true;
        });
        return ok && (!xml.hasError() || xml.error() == QXmlStreamReader::PrematureEndOfDocumentError);
    }

    bool loadStyles()
    {
        const auto styles = m_zip.readAll(QStringLiteral("xl/styles.xml"));
        if (!styles)
            return true;
        QSet<int> dateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                                 45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58};
        QXmlStreamReader xml(*styles);
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt") {
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    if (IsDateFormatCode(xml.attributes().value(QLatin1String("formatCode")).toString()))
                        dateFormats.insert(id);
                    else
                        dateFormats.remove(id);
                } else if (xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == u"xf") {
                    m_dateStyles << dateFormats.contains(xml.attributes().value(QLatin1String("numFmtId")).toInt());
                }
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
        return !xml.hasError();
    }

    bool readMerges(const QString& part, Merges& merged) const
    {
        // The merges follow the rows in the sheet: find them in the raw
        // bytes without parsing the rows twice.
        QByteArray tail;
        bool found = false;
        QByteArray merges;
        const bool ok = m_zip.read(part, [&](const QByteArray& piece) {
            QByteArray window = tail + piece;
            if (!found) {
                const qsizetype at = window.indexOf("<mergeCells");
                if (at < 0) {
                    tail = window.right(16);
                    return true;
                }
                found = true;
                window = window.mid(at);
            }
            merges.append(window);
            tail.clear();
            return !merges.contains("</mergeCells>");
        });
        if (!ok)
            return false;
        if (!found)
            return true;
        const qsizetype end = merges.indexOf("</mergeCells>");
        if (end < 0)
            return false;
        QXmlStreamReader xml(merges.left(end + qsizetype(qstrlen("</mergeCells>"))));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"mergeCell") {
                const QStringList corners = xml.attributes().value(QLatin1String("ref")).toString().split(QLatin1Char(':'));
                if (corners.size() != 2)
                    continue;
                const auto [c1, r1] = cellPosition(corners.at(0));
                const auto [c2, r2] = cellPosition(corners.at(1));
                if (c1 < 0 || c2 < c1 || r2 < r1 || qint64(r2 - r1 + 1) * (c2 - c1 + 1) > 100000)
                    continue;
                for (int r = r1; r <= r2; ++r)
                    for (int c = c1; c <= c2; ++c)
                        merged[r].append({c, {r1, c1}});
            }
        }
        return true;
    }

    QString cellText(const QString& type, int style, const QString& value) const
    {
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            return ok ? m_strings.value(index) : QString();
        }
        if (type == u"inlineStr" || type == u"str" || type == u"e")
            return value;
        if (type == u"b")
            return value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (value.isEmpty())
            return QString();
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        if (m_dateStyles.value(style, false))
            return serialDateText(number);
        return numberText(number);
    }

    ZipArchive m_zip;
    QStringList m_names;
    QStringList m_parts;
    QStringList m_strings;
    QList<bool> m_dateStyles;
};

// ---------------------------------------------------------------------- xls

class XlsReader : public SpreadsheetReader {
public:
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, const QByteArray& bytes, QString* error)
    {
        QString why;
        auto book = XlsWorkbook::open(bytes, &why);
        if (!book) {
            *error = QStringLiteral("文件“%1”无法读取：%2。").arg(shown(path), why);
            return nullptr;
        }
        if (book->sheetNames().isEmpty()) {
            *error = QStringLiteral("文件“%1”中没有工作表。").arg(shown(path));
            return nullptr;
        }
        return std::unique_ptr<SpreadsheetReader>(new XlsReader(std::move(book)));
    }

    QStringList sheetNames() const override { return m_book->sheetNames(); }

    bool readRows(int sheet, const RowHandler& row, QString* error) const override
    {
        XlsWorkbook::Sheet cells;
        QString why;
        if (!m_book->readSheet(sheet, cells, &why)) {
            *error = why + QStringLiteral("。");
            return false;
        }
        // A merged range shows its top-left value in every cell.
        for (const XlsWorkbook::Sheet::Range& m : std::as_const(cells.merges)) {
            if (qint64(m.lastRow - m.firstRow + 1) * (m.lastColumn - m.firstColumn + 1) > 100000)
                continue;
            const auto topRow = cells.rows.constFind(m.firstRow);
            if (topRow == cells.rows.cend() || !topRow->contains(m.firstColumn))
                continue;
            const XlsWorkbook::Cell value = topRow->value(m.firstColumn);
            for (int r = m.firstRow; r <= m.lastRow; ++r)
                for (int c = m.firstColumn; c <= m.lastColumn; ++c)
                    if (r != m.firstRow || c != m.firstColumn)
                        cells.rows[r][c] = value;
        }
        int next = 0; // rows the sheet skips are empty rows
        for (auto it = cells.rows.cbegin(); it != cells.rows.cend(); ++it) {
            for (; next < it.key(); ++next)
                if (!row(next + 1, {}))
                    return true;
            QStringList texts;
            for (auto c = it->cbegin(); c != it->cend(); ++c)
                setCell(texts, c.key(), cellText(*c));
            dropTrailingEmpty(texts);
            next = it.key() + 1;
            if (!row(next, texts))
                return true;
        }
        return true;
    }

private:
    explicit XlsReader(std::unique_ptr<XlsWorkbook> book) : m_book(std::move(book)) {}

    static QString cellText(const XlsWorkbook::Cell& cell)
    {
        switch (cell.kind) {
        case XlsWorkbook::Cell::Number:
            return numberText(cell.number);
        case XlsWorkbook::Cell::Date:
            return serialDateText(cell.number);
        case XlsWorkbook::Cell::Boolean:
            return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        default:
            return cell.text;
        }
    }

    std::unique_ptr<XlsWorkbook> m_book;
};

// ---------------------------------------------------------------------- csv

std::optional<QString> decodeGb18030(const QByteArray& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("GB18030", &status);
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QString text(bytes.size() + 1, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(length);
    return text;
}

// The rows of a CSV text as spreadsheet programs read it: a quote opens a
// quoted cell only at the start of a cell (elsewhere it is a character),
// and a quoted cell may hold separators, quotes ("") and line breaks. A
// quote left open swallows the rest of the file into one cell, so such a
// file is refused: `openQuoteRow` gets the row (from 1) where it opened.
std::optional<QList<QStringList>> parseCsv(const QString& text, int* openQuoteRow)
{
    QList<QStringList> rows;
    QStringList cells;
    QString cell;
    bool quoted = false;
    bool cellStarted = false; // a character or a quote of the cell was read
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        if (ch == u'"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
            any = true;
            *openQuoteRow = int(rows.size()) + 1;
        } else if (ch == u',') {
            cells << cell;
            cell.clear();
            cellStarted = false;
            any = true;
        } else if (ch == u'\n' || ch == u'\r') {
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            cells << cell;
            cell.clear();
            cellStarted = false;
            dropTrailingEmpty(cells);
            rows << cells;
            cells.clear();
            any = false;
        } else {
            cell += ch;
            cellStarted = true;
            any = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (any || !cell.isEmpty()) {
        cells << cell;
        dropTrailingEmpty(cells);
        rows << cells;
    }
    return rows;
}

class CsvReader : public SpreadsheetReader {
public:
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, const QByteArray& bytes, QString* error)
    {
        QString text;
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            text = utf8.decode(bytes.mid(3));
            if (utf8.hasError()) {
                *error = QStringLiteral("文件“%1”不是有效的 UTF-8 文本。").arg(shown(path));
                return nullptr;
            }
        } else {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = utf8.decode(bytes);
            if (utf8.hasError()) {
                const auto chinese = decodeGb18030(bytes);
                if (!chinese) {
                    *error = QStringLiteral("文件“%1”的文字编码无法识别（应为 UTF-8 或 GB18030）。").arg(shown(path));
                    return nullptr;
                }
                text = *chinese;
            }
        }
        if (text.contains(QChar(0))) {
            *error = QStringLiteral("文件“%1”不是表格文件。").arg(shown(path));
            return nullptr;
        }
        int openQuoteRow = 0;
        std::optional<QList<QStringList>> rows = parseCsv(text, &openQuoteRow);
        if (!rows) {
            *error = QStringLiteral("文件“%1”第%2行的引号没有结束：从这里起的内容都会读进一个格子。"
                                    "请在表格程序中检查这一行的引号后再导入。")
                         .arg(shown(path))
                         .arg(openQuoteRow);
            return nullptr;
        }
        auto reader = std::unique_ptr<CsvReader>(new CsvReader);
        reader->m_rows = std::move(*rows);
        reader->m_name = QFileInfo(path).completeBaseName();
        return reader;
    }

    QStringList sheetNames() const override { return {m_name}; }

    bool readRows(int sheet, const RowHandler& row, QString* error) const override
    {
        if (sheet != 0) {
            *error = QStringLiteral("工作表不存在。");
            return false;
        }
        for (int r = 0; r < m_rows.size(); ++r)
            if (!row(r + 1, m_rows.at(r)))
                break;
        return true;
    }

private:
    QString m_name;
    QList<QStringList> m_rows;
};

} // namespace

std::unique_ptr<SpreadsheetReader> SpreadsheetReader::open(const QString& path, QString* error)
{
    QString ignored;
    QString& why = error ? *error : ignored;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("无法打开文件“%1”：%2").arg(shown(path), file.errorString());
        return nullptr;
    }
    const QByteArray head = file.peek(8);
    if (file.size() == 0) {
        why = QStringLiteral("文件“%1”是空的。").arg(shown(path));
        return nullptr;
    }
    if (head.startsWith("PK\x03\x04"))
        return XlsxReader::open(path, &why);
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // Also an encrypted .xlsx, which is kept in the same container.
        if (file.size() > 512LL * 1024 * 1024) {
            why = QStringLiteral("文件“%1”太大，无法导入。").arg(shown(path));
            return nullptr;
        }
        return XlsReader::open(path, file.readAll(), &why);
    }
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
        if (file.size() > 512LL * 1024 * 1024) {
            why = QStringLiteral("文件“%1”太大，无法导入。").arg(shown(path));
            return nullptr;
        }
        return CsvReader::open(path, file.readAll(), &why);
    }
    why = QStringLiteral("文件“%1”不是可以导入的表格文件（应为 .xlsx、.xls 或 .csv）。").arg(shown(path));
    return nullptr;
}

std::optional<QList<QStringList>> SpreadsheetReader::rows(int sheet, QString* error) const
{
    QString ignored;
    QList<QStringList> result;
    if (!readRows(
            sheet,
            [&result](int, const QStringList& cells) {
                result << cells;
                return true;
            },
            error ? error : &ignored))
        return std::nullopt;
    return result;
}

} // namespace qm
