#include "exchange/SpreadsheetWriter.h"

#include "core/DateDisplay.h"
#include "core/NumberFormat.h"
#include "store/Dialect.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace qm {

namespace {

constexpr int kProgressEvery = 256;

// Where the column titles go. Row and column numbers count from 0 here.
struct TitleLayout {
    bool twoLevel = false;
    QStringList upper;         // the title row, or the upper of two
    QList<bool> upperCentred;
    QList<bool> upperSpread;   // the upper cell is merged over several columns
    QStringList lower;         // the lower row (two levels only)
    QList<bool> lowerCentred;
    QList<lxw_row_t> spans;    // per column: the last row its upper cell covers
    struct Run {
        int first;
        int last;
    };
    QList<Run> groups;         // equal upper parts of adjacent two-level titles
};

TitleLayout LayOutTitles(const QList<SheetColumn>& columns)
{
    TitleLayout t;
    const int n = int(columns.size());
    QString previousUpper; // empty when the previous column has one level
    for (int j = 0; j < n; ++j) {
        const QString& title = columns.at(j).title;
        const int bar = int(title.indexOf(QLatin1Char('|')));
        if (bar < 0) {
            t.upper << title;
            t.lower << QString();
            previousUpper.clear();
            continue;
        }
        t.twoLevel = true;
        const QString upper = title.left(bar);
        const QString lower = title.mid(bar + 1);
        if (j > 0 && !upper.isEmpty() && upper == previousUpper) {
            // One merged, centred cell over the run; its left cell keeps the text.
            t.upper << QString();
            t.groups.last().last = j;
        } else {
            t.upper << upper;
            t.groups.append({j, j});
        }
        t.lower << lower;
        previousUpper = upper;
    }
    for (int j = 0; j < n; ++j) {
        // A one-level title spans both title rows, centred; lower titles are
        // centred; a single title row is not.
        const bool oneLevel = t.twoLevel && t.lower.at(j).isEmpty();
        t.upperCentred << oneLevel;
        t.lowerCentred << (t.twoLevel && !oneLevel);
        t.spans << lxw_row_t(oneLevel ? 2 : 1);
    }
    t.upperSpread = QList<bool>(n, false);
    for (const TitleLayout::Run& run : std::as_const(t.groups))
        if (run.last > run.first)
            t.upperCentred[run.first] = t.upperSpread[run.first] = true;
    return t;
}

// How wide a text shows, in the sheet's character units: Chinese and other
// wide characters take two.
int DisplayWidth(const QString& text)
{
    int units = 0;
    for (const QChar c : text)
        units += c.unicode() >= 0x1100 ? 2 : 1;
    return units;
}

// The figure a stored double stands for: sums of binary fractions carry
// noise in the sixteenth digit (92722.40000000001), which a cell would keep
// and show.
double Clean(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return std::strtod(buffer, nullptr);
}

int NumberWidth(double value, const QString& mask)
{
    return int(FormatNumber(value, mask).size());
}

// A footer text that shows a number ("1,283,836.32", "-5", "73"): its value
// and, for a footer without a mask, a format that shows it the same way.
std::optional<std::pair<double, QString>> FooterNumber(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral(R"(^-?(\d{1,3}(,\d{3})+|\d+)(\.(\d+))?$)"));
    const QRegularExpressionMatch m = shape.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString bare = text.trimmed();
    bare.remove(QLatin1Char(','));
    bool ok = false;
    const double value = bare.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    QString format;
    const qsizetype decimals = m.captured(4).size();
    if (text.contains(QLatin1Char(',')) || decimals > 0)
        format = QStringLiteral("%1%2").arg(text.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0"),
                                            decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('0'))
                                                         : QString());
    return std::pair{Clean(value), format};
}

// A numeric cell's value; nothing when the stored value is no number (a
// text left in a number column stays text).
std::optional<double> NumberOf(const QVariant& value, ColumnKind kind)
{
    if (kind != ColumnKind::Integer && kind != ColumnKind::Number)
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// The date and time of a stored stamp: "yyyy-MM-dd[ HH:mm:ss]" text
// (SQLite) read digit by digit, or a date value (PostgreSQL). A long list
// has a stamp in every row, and going through QDateTime would ask the time
// zone rules about each one, which a date shown as text does not need.
bool SplitStamp(const QVariant& value, QDate* date, QTime* time)
{
    if (value.typeId() == QMetaType::QDate) {
        *date = value.toDate();
        return date->isValid();
    }
    if (value.typeId() != QMetaType::QString) {
        const QDateTime when = Dialect::toDateTime(value);
        *date = when.date();
        *time = when.time();
        return when.isValid();
    }
    const QString text = value.toString();
    const auto number = [&text](int from, int length, int* out) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const QChar c = text.at(i);
            if (!c.isDigit())
                return false;
            n = n * 10 + c.digitValue();
        }
        *out = n;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0;
    const bool dateOnly = text.size() == 10;
    const bool withTime = text.size() == 19 && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':') &&
                          text.at(16) == QLatin1Char(':');
    if ((!dateOnly && !withTime) || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
        !number(0, 4, &y) || !number(5, 2, &mo) || !number(8, 2, &d) ||
        (withTime && (!number(11, 2, &h) || !number(14, 2, &mi) || !number(17, 2, &s)))) {
        const QDateTime when = Dialect::toDateTime(value); // other layouts the engines give
        *date = when.date();
        *time = when.time();
        return when.isValid();
    }
    *date = QDate(y, mo, d);
    *time = QTime(h, mi, s);
    return date->isValid() && time->isValid();
}

// The workbook until it is closed; freed without writing anything when the
// export stops half-way.
class Book {
public:
    explicit Book(const QByteArray& path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_workbook = workbook_new_opt(path.constData(), &options);
    }
    ~Book()
    {
        if (m_workbook)
            lxw_workbook_free(m_workbook);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    lxw_workbook* get() const { return m_workbook; }
    lxw_error close()
    {
        const lxw_error rc = workbook_close(m_workbook); // frees it too
        m_workbook = nullptr;
        return rc;
    }

private:
    lxw_workbook* m_workbook = nullptr;
};

class SheetWriting {
public:
    SheetWriting(lxw_workbook* book, lxw_worksheet* sheet, int columns)
        : m_book(book), m_sheet(sheet), m_widths(columns, 0)
    {
        m_centred = workbook_add_format(book);
        format_set_align(m_centred, LXW_ALIGN_CENTER);
    }

    // One format object per number format, made when first needed.
    lxw_format* format(const QString& numberFormat)
    {
        if (numberFormat.isEmpty())
            return nullptr;
        lxw_format*& f = m_formats[numberFormat];
        if (!f) {
            f = workbook_add_format(m_book);
            format_set_num_format(f, numberFormat.toUtf8().constData());
        }
        return f;
    }

    // `shown` is how wide the cell shows, for the column's width.
    void number(lxw_row_t row, int column, double value, const QString& numberFormat, int shown)
    {
        check(worksheet_write_number(m_sheet, row, lxw_col_t(column), value, format(numberFormat)));
        widen(column, shown);
    }

    void date(lxw_row_t row, int column, const QDate& day, const QTime& time, const QString& numberFormat,
              const QString& shown)
    {
        lxw_datetime when = {day.year(), day.month(), day.day(), time.hour(), time.minute(),
                             double(time.second())};
        check(worksheet_write_datetime(m_sheet, row, lxw_col_t(column), &when, format(numberFormat)));
        widen(column, DisplayWidth(shown));
    }

    // Merged cells spread their text over several columns and do not widen
    // the one they start in.
    void text(lxw_row_t row, int column, const QString& text, bool centred = false, bool measured = true)
    {
        if (text.isEmpty()) {
            if (centred)
                check(worksheet_write_blank(m_sheet, row, lxw_col_t(column), m_centred));
            return;
        }
        check(worksheet_write_string(m_sheet, row, lxw_col_t(column), text.toUtf8().constData(),
                                     centred ? m_centred : nullptr));
        if (measured)
            widen(column, DisplayWidth(text));
    }

    void merge(lxw_row_t firstRow, int firstColumn, lxw_row_t lastRow, int lastColumn)
    {
        // The cells themselves are written on their own: this only joins them.
        check(worksheet_merge_range(m_sheet, firstRow, lxw_col_t(firstColumn), lastRow, lxw_col_t(lastColumn),
                                    nullptr, nullptr));
    }

    // Each column as wide as its widest text or number (the sheet's own
    // width where it holds none).
    void fitColumns()
    {
        for (int j = 0; j < m_widths.size(); ++j)
            if (m_widths.at(j) > 0)
                check(worksheet_set_column(m_sheet, lxw_col_t(j), lxw_col_t(j),
                                           std::min(m_widths.at(j) + 2, 100), nullptr));
    }

    lxw_error firstError() const { return m_error; }

private:
    void widen(int column, int units)
    {
        if (units > m_widths.at(column))
            m_widths[column] = units;
    }
    void check(lxw_error rc)
    {
        if (rc != LXW_NO_ERROR && m_error == LXW_NO_ERROR)
            m_error = rc;
    }

    lxw_workbook* m_book;
    lxw_worksheet* m_sheet;
    lxw_format* m_centred;
    QHash<QString, lxw_format*> m_formats;
    QList<int> m_widths;
    lxw_error m_error = LXW_NO_ERROR;
};

QString CannotWrite(const QString& path, lxw_error rc)
{
    return QStringLiteral("无法写入文件：%1（%2）").arg(path, QString::fromUtf8(lxw_strerror(rc)));
}

} // namespace

bool ListRowSource::next(QVariantList& values)
{
    if (m_next >= m_rows.size())
        return false;
    values = m_rows.at(m_next++);
    return true;
}

QString SpreadsheetWriter::cellText(const QVariant& value, ColumnKind kind)
{
    if (value.isNull())
        return {};
    if (kind == ColumnKind::Auto)
        kind = KindOfType(value.metaType());
    switch (kind) {
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        QDate date;
        QTime time(0, 0);
        if (!SplitStamp(value, &date, &time))
            return value.toString();
        return kind == ColumnKind::Date ? DateDisplay::date(date) : DateDisplay::dateTime(date, time);
    }
    case ColumnKind::YesNo:
        return value.toInt() != 0 ? YesMark() : QString();
    default:
        return value.toString();
    }
}

QString SpreadsheetWriter::numberFormat(const QString& mask, ColumnKind kind)
{
    const bool dated = kind == ColumnKind::Date || kind == ColumnKind::DateTime;
    if (!dated) {
        // The grid's masks are written as spreadsheet formats already, but
        // for texts quoted with ' where a spreadsheet wants ".
        QString format = mask;
        bool quoted = false;
        for (QChar& c : format) {
            if (c == u'"')
                quoted = !quoted;
            else if (c == u'\'' && !quoted)
                c = u'"';
        }
        return format;
    }
    QString pattern = mask;
    if (pattern.isEmpty()) {
        pattern = DateDisplay::shortFormat();
        if (kind == ColumnKind::DateTime)
            pattern += QStringLiteral(" HH:mm:ss");
    }
    // Qt's date letters to the spreadsheet's (months and minutes are both
    // "m" there, told apart by the hours and seconds around them); every
    // other character is literal (escaped but for the usual separators).
    QString format;
    bool quoted = false;
    for (const QChar c : std::as_const(pattern)) {
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && QStringLiteral("yMdHhms").contains(c)) {
            format += c == u'M' ? u'm' : c == u'H' ? u'h' : c;
        } else if (QStringLiteral(" -/:.,").contains(c)) {
            format += c;
        } else {
            format += u'\\';
            format += c;
        }
    }
    return format;
}

QString SpreadsheetWriter::sheetName(const QString& title)
{
    QString name = title;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    name = name.left(31);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name;
}

bool SpreadsheetWriter::write(const QString& path, const SheetTable& table, SheetRowSource& rows, QString* error,
                              const Progress& progress)
{
    Book book(QFile::encodeName(path));
    if (!book.get()) {
        *error = CannotWrite(path, LXW_ERROR_MEMORY_MALLOC_FAILED);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetName(table.title).toUtf8().constData());
    if (!sheet) {
        *error = CannotWrite(path, LXW_ERROR_CREATING_TMPFILE);
        return false;
    }
    const int n = int(table.columns.size());
    SheetWriting out(book.get(), sheet, n);

    // Rows go to disk in order: each row's cells and the merges that start
    // in it are written before the next row.
    out.text(0, 0, table.title, n > 1, false);
    if (n > 1)
        out.merge(0, 0, 0, n - 1);
    lxw_row_t top = 1; // the first title row
    for (const QString& note : table.notes) {
        out.text(top, 0, note, false, false);
        if (n > 1)
            out.merge(top, 0, top, n - 1);
        ++top;
    }

    const TitleLayout titles = LayOutTitles(table.columns);
    for (int j = 0; j < n; ++j)
        out.text(top, j, titles.upper.at(j), titles.upperCentred.at(j), !titles.upperSpread.at(j));
    for (const TitleLayout::Run& run : titles.groups)
        if (run.last > run.first)
            out.merge(top, run.first, top, run.last);
    lxw_row_t row = top + 1;
    if (titles.twoLevel) {
        for (int j = 0; j < n; ++j)
            if (titles.spans.at(j) == 2)
                out.merge(top, j, top + 1, j);
        for (int j = 0; j < n; ++j)
            out.text(top + 1, j, titles.lower.at(j), titles.lowerCentred.at(j));
        row = top + 2;
    }

    // Each column's number format, by the kind its values turn out to have.
    QHash<std::pair<int, int>, QString> formats;
    auto formatOf = [&](int j, ColumnKind kind) -> const QString& {
        const auto key = std::pair{j, int(kind)};
        auto it = formats.find(key);
        if (it == formats.end())
            it = formats.insert(key, numberFormat(table.columns.at(j).mask, kind));
        return *it;
    };

    QVariantList values;
    int written = 0;
    while (rows.next(values)) {
        for (int j = 0; j < n && j < values.size(); ++j) {
            const QVariant& value = values.at(j);
            if (value.isNull())
                continue;
            const SheetColumn& column = table.columns.at(j);
            ColumnKind kind = column.kind;
            if (kind == ColumnKind::Auto)
                kind = KindOfType(value.metaType());
            if (kind == ColumnKind::Date || kind == ColumnKind::DateTime) {
                QDate day;
                QTime time(0, 0);
                if (SplitStamp(value, &day, &time) && day.year() >= 1900) {
                    if (kind == ColumnKind::Date)
                        time = QTime(0, 0);
                    out.date(row, j, day, time, formatOf(j, kind), cellText(value, kind));
                    continue;
                }
            }
            if (const std::optional<double> number = NumberOf(value, kind)) {
                const double figure = Clean(*number);
                out.number(row, j, figure, formatOf(j, kind), NumberWidth(figure, column.mask));
            } else {
                out.text(row, j, cellText(value, kind));
            }
        }
        ++row;
        if (++written % kProgressEvery == 0 && progress)
            progress(written);
    }
    if (progress)
        progress(written);

    // Totals are numbers in the footer's format; other footer texts stay text.
    for (const QStringList& footer : table.footers) {
        for (int j = 0; j < n && j < footer.size(); ++j) {
            const SheetColumn& column = table.columns.at(j);
            const auto number = FooterNumber(footer.at(j));
            if (!number) {
                out.text(row, j, footer.at(j));
                continue;
            }
            const QString mask = !column.footerMask.isEmpty() ? column.footerMask : column.mask;
            const QString format = !mask.isEmpty() ? numberFormat(mask, ColumnKind::Number) : number->second;
            out.number(row, j, number->first, format, int(footer.at(j).size()));
        }
        ++row;
    }
    out.fitColumns();
    worksheet_activate(sheet);

    if (out.firstError() != LXW_NO_ERROR) {
        *error = CannotWrite(path, out.firstError());
        return false;
    }
    const lxw_error rc = book.close();
    if (rc != LXW_NO_ERROR) {
        QFile::remove(path);
        *error = CannotWrite(path, rc);
        return false;
    }
    return true;
}

} // namespace qm
