#include "report/TableExport.h"

#include "core/CsvField.h"

#include <QRegularExpression>
#include <QStringConverter>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace qm::report {

namespace {

QString Unwrapped(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

bool Write(QFile& file, const QString& text, QString* error)
{
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool OpenForWriting(QFile& file, QString* error)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("无法写入文件：%1（%2）").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

// Plain numbers ("12", "-3.50") become numeric cells; text with separators or
// leading zeros ("001", "1,200.00", phone numbers) stays text as printed.
bool AsNumber(const QString& text, double* number)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return false;
    bool ok = false;
    *number = text.toDouble(&ok);
    return ok;
}

} // namespace

QList<TextRow> ReadingOrder(const PreparedPage& page, double rowTolerance)
{
    QList<TextCell> cells;
    for (const PagePrimitive& item : page.items) {
        if (item.kind != PagePrimitive::Kind::Text || item.text.trimmed().isEmpty())
            continue;
        cells.append({item.text, item.rect.normalized()});
    }
    std::stable_sort(cells.begin(), cells.end(), [](const TextCell& a, const TextCell& b) {
        return a.rect.top() < b.rect.top();
    });
    QList<TextRow> rows;
    double rowTop = 0;
    for (const TextCell& cell : cells) {
        if (rows.isEmpty() || cell.rect.top() - rowTop > rowTolerance) {
            rows.append(TextRow());
            rowTop = cell.rect.top();
        }
        rows.back().append(cell);
    }
    for (TextRow& row : rows)
        std::stable_sort(row.begin(), row.end(), [](const TextCell& a, const TextCell& b) {
            return a.rect.left() < b.rect.left();
        });
    return rows;
}

// ------------------------------------------------------------------ CSV

CsvPageSink::CsvPageSink(const QString& path) : m_file(path) {}

bool CsvPageSink::begin()
{
    return OpenForWriting(m_file, &m_error) && Write(m_file, QStringLiteral("\xFEFF"), &m_error);
}

bool CsvPageSink::addPage(const PreparedPage& page)
{
    QString out;
    for (const TextRow& row : ReadingOrder(page)) {
        QStringList fields;
        for (const TextCell& cell : row)
            fields.append(CsvField(cell.text));
        out += fields.join(u',') + QLatin1String("\r\n");
    }
    return Write(m_file, out, &m_error);
}

bool CsvPageSink::finish()
{
    if (!m_file.isOpen())
        return false;
    const bool ok = m_file.flush();
    m_file.close();
    return ok && m_error.isEmpty();
}

// ------------------------------------------------------------------ HTML

HtmlPageSink::HtmlPageSink(const QString& path, const QString& title) : m_file(path), m_title(title) {}

bool HtmlPageSink::begin()
{
    if (!OpenForWriting(m_file, &m_error))
        return false;
    return Write(m_file,
                 QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                                "<style>body{font-family:\"Noto Sans CJK SC\",sans-serif}"
                                "table.page{border-collapse:collapse;margin-bottom:2em}"
                                "td{padding:2px 6px;vertical-align:top}</style></head><body>\n")
                     .arg(m_title.toHtmlEscaped()),
                 &m_error);
}

bool HtmlPageSink::addPage(const PreparedPage& page)
{
    QString out = QStringLiteral("<table class=\"page\" data-page=\"%1\"").arg(page.pageNumber);
    if (!page.copyName.isEmpty())
        out += QStringLiteral(" data-copy=\"%1\"").arg(page.copyName.toHtmlEscaped());
    out += QLatin1String(">\n");
    for (const TextRow& row : ReadingOrder(page)) {
        out += QLatin1String("<tr>");
        for (const TextCell& cell : row)
            out += QLatin1String("<td>") + Unwrapped(cell.text).toHtmlEscaped().replace(u'\n', QLatin1String("<br>"))
                   + QLatin1String("</td>");
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</table>\n");
    return Write(m_file, out, &m_error);
}

bool HtmlPageSink::finish()
{
    if (!m_file.isOpen())
        return false;
    const bool ok = Write(m_file, QStringLiteral("</body></html>\n"), &m_error) && m_file.flush();
    m_file.close();
    return ok && m_error.isEmpty();
}

// ------------------------------------------------------------------ XLSX

struct XlsxPageSink::Book {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    QByteArray path;
};

XlsxPageSink::XlsxPageSink(const QString& path, const QString& sheetName) : m_path(path), m_sheetName(sheetName) {}

XlsxPageSink::~XlsxPageSink()
{
    if (m_book && m_book->workbook)
        workbook_close(m_book->workbook);
}

bool XlsxPageSink::begin()
{
    m_book = std::make_unique<Book>();
    m_book->path = m_path.toLocal8Bit();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    m_book->workbook = workbook_new_opt(m_book->path.constData(), &options);
    if (!m_book->workbook) {
        m_error = QStringLiteral("无法写入文件：%1").arg(m_path);
        return false;
    }
    m_book->sheet = workbook_add_worksheet(m_book->workbook, m_sheetName.toUtf8().constData());
    if (!m_book->sheet) {
        m_error = QStringLiteral("无法写入文件：%1").arg(m_path);
        return false;
    }
    m_columns.clear();
    m_row = 0;
    return true;
}

int XlsxPageSink::columnFor(double left)
{
    constexpr double tolerance = 1.5; // mm
    for (int i = 0; i < m_columns.size(); ++i)
        if (std::abs(m_columns[i] - left) <= tolerance)
            return i;
    m_columns.append(left);
    return int(m_columns.size()) - 1;
}

bool XlsxPageSink::addPage(const PreparedPage& page)
{
    if (!m_book || !m_book->sheet)
        return false;
    const QList<TextRow> rows = ReadingOrder(page);
    // The first page sets the columns in their order across the page; a later
    // page's new positions are added after them.
    if (m_columns.isEmpty()) {
        QList<double> lefts;
        for (const TextRow& row : rows)
            for (const TextCell& cell : row)
                lefts.append(cell.rect.left());
        std::sort(lefts.begin(), lefts.end());
        for (double left : lefts)
            columnFor(left);
    }
    for (const TextRow& row : rows) {
        int lastColumn = -1;
        for (const TextCell& cell : row) {
            int column = columnFor(cell.rect.left());
            if (column <= lastColumn)
                column = lastColumn + 1; // two texts at one place stay side by side
            lastColumn = column;
            const QString text = Unwrapped(cell.text);
            double number = 0;
            lxw_error rc;
            if (AsNumber(text.trimmed(), &number))
                rc = worksheet_write_number(m_book->sheet, lxw_row_t(m_row), lxw_col_t(column), number, nullptr);
            else
                rc = worksheet_write_string(m_book->sheet, lxw_row_t(m_row), lxw_col_t(column), text.toUtf8().constData(), nullptr);
            if (rc != LXW_NO_ERROR) {
                m_error = QString::fromUtf8(lxw_strerror(rc));
                return false;
            }
        }
        ++m_row;
    }
    ++m_row; // a blank row between pages
    return true;
}

bool XlsxPageSink::finish()
{
    if (!m_book || !m_book->workbook)
        return false;
    // Each column as wide as the distance to the next one to its right
    // (about 1.9 mm per character of the sheet's default font).
    QList<double> sorted = m_columns;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < m_columns.size(); ++i) {
        const double left = m_columns[i];
        const auto next = std::upper_bound(sorted.begin(), sorted.end(), left + 0.01);
        const double widthMm = next == sorted.end() ? 30.0 : *next - left;
        worksheet_set_column(m_book->sheet, lxw_col_t(i), lxw_col_t(i), std::clamp(widthMm / 1.9, 4.0, 60.0), nullptr);
    }
    const lxw_error rc = workbook_close(m_book->workbook);
    m_book->workbook = nullptr;
    if (rc != LXW_NO_ERROR) {
        m_error = QStringLiteral("无法写入文件：%1（%2）").arg(m_path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return m_error.isEmpty();
}

} // namespace qm::report
