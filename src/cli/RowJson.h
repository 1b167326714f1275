#pragma once

#include <QJsonObject>
#include <QSqlRecord>

namespace qm {

struct TableDef;

// The definition of one of the main database's tables by its name.
const TableDef& MainTableDef(const char* name);

// One row under the column names and kinds of the table's definition (the
// server may report names in lower case). Dates are "yyyy-MM-dd HH:mm:ss",
// yes/no columns -1 or 0, empty columns null.
QJsonObject RowToJson(const QSqlRecord& record, const TableDef& table);

} // namespace qm
