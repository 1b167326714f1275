#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qm {

class Database;

// Products and customers loaded from the rows of a sheet: each data row
// becomes one new record, rows that cannot are reported by their number.
enum class ImportTarget { Products, Customers };

// One field the column map offers.
struct ImportField {
    QString column;        // the table's column
    QString label;         // "产品编号："
    QString standardTitle; // the sheet title "自动匹配" looks for; "" for none
    int maxLength = 0;     // text: the column's size; 0 for a number
    int word = 0;          // the firm's word that may rename the label (0: none)
};

namespace MasterImport {

// The entry of the code list that numbers the records.
QString autoNumber();

// The fields of the map in order: code and name first.
const QList<ImportField>& fields(ImportTarget target);
QString table(ImportTarget target);
QString noun(ImportTarget target); // "产品", "客户"

// Which sheet column feeds each field, by the field's column name; -1 (or
// absent) for none. The code may be autoNumberColumn instead.
constexpr int autoNumberColumn = -2;
using ColumnMap = QHash<QString, int>;

// Every field whose standard title is among `titles`, mapped to it.
ColumnMap autoMatch(ImportTarget target, const QStringList& titles);

// The first thing missing before an import may start: the message and the
// field to focus; "" when nothing is.
struct MapRefusal {
    QString text;
    QString column;
};
MapRefusal checkMap(ImportTarget target, const ColumnMap& map);

// A data row of the sheet and its number as the spreadsheet shows it (the
// titles are row 1).
struct SheetRow {
    int number = 0;
    QStringList cells;
};

// The data rows under the titles (the first of `sheetRows`, the sheet's
// rows from row 1), numbered as in the sheet; empty rows at the end, which
// spreadsheet programs often keep, are left out.
QList<SheetRow> DataRows(const QList<QStringList>& sheetRows);

struct Outcome {
    int imported = 0;
    QStringList failures; // one line per row that was not imported
};

// Imports the data rows; messages name a row by its number in the sheet.
// Rows are committed in batches of `batchSize`: an interruption keeps every
// batch before it and never half of a row. A row whose cell does not fit
// its field (text in a price, a text too long) is reported and skipped. A
// row with a name but no code gets the next automatic code when the class
// is numbered automatically (系统参数, 单据编号规则), and is refused when it
// is not. `progress` is told how many rows are done; returning false stops
// after the rows committed so far. Throws DbError when the database fails.
Outcome run(Database& db, ImportTarget target, const ColumnMap& map, const QList<SheetRow>& rows,
            const std::function<bool(int rowNumber)>& progress = {}, int batchSize = 500);

} // namespace MasterImport

} // namespace qm
