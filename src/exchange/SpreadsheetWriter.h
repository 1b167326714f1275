#pragma once

#include "grid/GridColumn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace qm {

// One column of an exported table, as the grid shows it.
struct SheetColumn {
    // "上|下" gives a two-level title: equal upper parts of adjacent
    // columns share one merged cell.
    QString title;
    // Integers and floating numbers become numeric cells, dates date cells
    // shown in the seat's date format; every other kind (codes, texts,
    // yes/no) text cells, so "0012" stays "0012". Auto goes by each value's
    // own type.
    ColumnKind kind = ColumnKind::Text;
    // The grid's display mask ("#,##0.00", "0%", a date pattern such as
    // "yyyy年M月d日"), kept as the cells' number format; the footer's own.
    QString mask;
    QString footerMask;
};

// What an export writes above and under the rows.
struct SheetTable {
    // Row 1 (merged and centred over every column), the worksheet's name.
    QString title;
    // Lines under the title, each over every column: what the rows are of
    // (a statistic's period and conditions).
    QStringList notes;
    QList<SheetColumn> columns;
    // Rows under the data, as the grid displays them: one text per column.
    // A text that is a number ("1,283,836.32") becomes a number cell in the
    // column's footer format.
    QList<QStringList> footers;
};

// The rows of an export, handed over one at a time so that a long list
// never sits in memory. Values are the stored ones, one per column.
class SheetRowSource {
public:
    virtual ~SheetRowSource() = default;
    // The rows to come when known (for a progress bar), else -1.
    virtual int rowCount() { return -1; }
    // The next row's values; false after the last row. May throw DbError.
    virtual bool next(QVariantList& values) = 0;
};

// Rows held in a list (small tables, tests).
class ListRowSource : public SheetRowSource {
public:
    explicit ListRowSource(QList<QVariantList> rows) : m_rows(std::move(rows)) {}
    int rowCount() override { return int(m_rows.size()); }
    bool next(QVariantList& values) override;

private:
    QList<QVariantList> m_rows;
    int m_next = 0;
};

// Writes a table into a new workbook of one sheet (.xlsx): the title row,
// the column titles in one or two rows, a row per source row, the footers,
// each column as wide as its contents. Rows are streamed to disk as they
// come (memory stays flat however long the list).
class SpreadsheetWriter {
public:
    // Called now and then with the number of rows written so far.
    using Progress = std::function<void(int rowsWritten)>;

    // False with `error` set (in Chinese, for the operator) when the file
    // cannot be written; a half-written file is removed. Errors of the row
    // source (DbError) reach the caller, and no file is left behind then.
    static bool write(const QString& path, const SheetTable& table, SheetRowSource& rows, QString* error,
                      const Progress& progress = {});

    // The text a text cell gets for a stored value of a column of `kind`:
    // dates in the seat's date format, yes as the grid's check mark.
    static QString cellText(const QVariant& value, ColumnKind kind);
    // The spreadsheet number format of a grid mask or a date pattern
    // ("yyyy-MM-dd" → "yyyy-mm-dd", "yyyy年M月d日" → "yyyy\年m\月d\日").
    static QString numberFormat(const QString& mask, ColumnKind kind);
    // The worksheet name for a title: characters a sheet name cannot hold
    // become "_", at most 31 characters, "Sheet1" when nothing is left.
    static QString sheetName(const QString& title);
};

} // namespace qm
