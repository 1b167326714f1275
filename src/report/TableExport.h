#pragma once

#include "report/PreparedPage.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace qm::report {

// The texts of a page in reading order: rows by their top (texts whose tops
// lie within rowTolerance mm of the row's first text share the row), each row
// from left to right. Structured exports read pages through this.
struct TextCell {
    QString text;
    QRectF rect; // mm
};
using TextRow = QList<TextCell>;
QList<TextRow> ReadingOrder(const PreparedPage& page, double rowTolerance = 1.0);

// Comma-separated text, UTF-8 with a byte-order mark (spreadsheet programs
// then read the Chinese right); one line per row, pages one after another.
class CsvPageSink : public PageSink {
public:
    explicit CsvPageSink(const QString& path);
    bool begin() override;
    bool addPage(const PreparedPage& page) override;
    bool finish() override;
    QString errorText() const override { return m_error; }

private:
    QFile m_file;
    QString m_error;
};

// An HTML document: one table per page, one table row per text row.
class HtmlPageSink : public PageSink {
public:
    explicit HtmlPageSink(const QString& path, const QString& title = {});
    bool begin() override;
    bool addPage(const PreparedPage& page) override;
    bool finish() override;
    QString errorText() const override { return m_error; }

private:
    QFile m_file;
    QString m_title;
    QString m_error;
};

// A workbook with one sheet: every text in a cell placed by its position on
// the page (columns from the left edges of the texts, rows from their tops,
// pages one below another). Numbers written as plain numbers become numeric
// cells. Rows are written as they come, so memory stays flat.
class XlsxPageSink : public PageSink {
public:
    explicit XlsxPageSink(const QString& path, const QString& sheetName = QStringLiteral("Sheet1"));
    ~XlsxPageSink() override;
    bool begin() override;
    bool addPage(const PreparedPage& page) override;
    bool finish() override;
    QString errorText() const override { return m_error; }

private:
    int columnFor(double left);

    QString m_path;
    QString m_sheetName;
    QString m_error;
    struct Book;
    std::unique_ptr<Book> m_book;
    QList<double> m_columns; // left edges in mm, in column order
    int m_row = 0;
};

} // namespace qm::report
