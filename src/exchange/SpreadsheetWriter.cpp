#include "exchange/SpreadsheetWriter.h"

#include "core/DateDisplay.h"
#include "store/Dialect.h"

#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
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

int NumberWidth(double value)
{
    char buffer[32];
    return std::snprintf(buffer, sizeof buffer, "%.15g", value);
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
        : m_sheet(sheet), m_widths(columns, 0)
    {
        m_centred = workbook_add_format(book);
        format_set_align(m_centred, LXW_ALIGN_CENTER);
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

    void number(lxw_row_t row, int column, double value)
    {
        check(worksheet_write_number(m_sheet, row, lxw_col_t(column), value, nullptr));
        widen(column, NumberWidth(value));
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

    lxw_worksheet* m_sheet;
    lxw_format* m_centred;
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

    const TitleLayout titles = LayOutTitles(table.columns);
    for (int j = 0; j < n; ++j)
        out.text(1, j, titles.upper.at(j), titles.upperCentred.at(j), !titles.upperSpread.at(j));
    for (const TitleLayout::Run& run : titles.groups)
        if (run.last > run.first)
            out.merge(1, run.first, 1, run.last);
    lxw_row_t row = 2;
    if (titles.twoLevel) {
        for (int j = 0; j < n; ++j)
            if (titles.spans.at(j) == 2)
                out.merge(1, j, 2, j);
        for (int j = 0; j < n; ++j)
            out.text(2, j, titles.lower.at(j), titles.lowerCentred.at(j));
        row = 3;
    }

    QVariantList values;
    int written = 0;
    while (rows.next(values)) {
        for (int j = 0; j < n && j < values.size(); ++j) {
            const QVariant& value = values.at(j);
            if (value.isNull())
                continue;
            ColumnKind kind = table.columns.at(j).kind;
            if (kind == ColumnKind::Auto)
                kind = KindOfType(value.metaType());
            if (const std::optional<double> number = NumberOf(value, kind))
                out.number(row, j, *number);
            else
                out.text(row, j, cellText(value, kind));
        }
        ++row;
        if (++written % kProgressEvery == 0 && progress)
            progress(written);
    }
    if (progress)
        progress(written);

    for (const QStringList& footer : table.footers) {
        for (int j = 0; j < n && j < footer.size(); ++j)
            out.text(row, j, footer.at(j));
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
