#pragma once

#include <QJsonObject>
#include <QSqlRecord>

#include <vector>

class QSqlQuery;

namespace qm {

struct TableDef;
enum class ColumnType;

// The definition of one of the main database's tables by its name.
const TableDef& MainTableDef(const char* name);

// Rows of one statement over a table as JSON, under the column names and
// kinds of the table's definition (the server may report names in lower
// case). Dates are "yyyy-MM-dd HH:mm:ss", yes/no columns -1 or 0, empty
// columns null. The statement's columns are matched to the table once.
class RowJson {
public:
    RowJson(const QSqlRecord& layout, const TableDef& table);
    // The row the query stands on.
    QJsonObject operator()(const QSqlQuery& query) const;

private:
    struct Column {
        QString name;
        int index;
        ColumnType type;
    };
    std::vector<Column> m_columns;
};

// One row on its own.
QJsonObject RowToJson(const QSqlQuery& query, const TableDef& table);

} // namespace qm
