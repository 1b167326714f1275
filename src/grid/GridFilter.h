#pragma once

#include "store/ConnectionSettings.h"
#include "grid/GridColumn.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace qm {

enum class FilterOp {
    Equal,
    NotEqual,
    Contains,
    NotContains,
    StartsWith,
    Greater,
    GreaterOrEqual,
    Less,
    LessOrEqual,
    IsEmpty,
    IsNotEmpty,
};

// One condition of the filter dialog: field, operator, value as typed.
struct GridFilter {
    QString field;
    FilterOp op = FilterOp::Contains;
    QString value;

    bool operator==(const GridFilter&) const = default;
};

// "等于", "包含", …
QString FilterOpCaption(FilterOp op);
// The operators that make sense on a column of this kind, in menu order.
QList<FilterOp> FilterOpsFor(ColumnKind kind);
// IsEmpty / IsNotEmpty take no value.
bool FilterOpNeedsValue(FilterOp op);

// A piece of WHERE clause with its bound values.
struct SqlCondition {
    QString sql;
    QVariantList params;
};

// Turns a condition into SQL over `columnSql` (an already quoted column of
// the grid's rows). Text is matched literally (a typed % or ' is just a
// character) and without case; dates typed without a time mean the whole
// day. Nothing, with `error` set, when the value does not fit the column.
std::optional<SqlCondition> BuildFilterCondition(const GridFilter& filter, ColumnKind kind, Engine engine,
                                                 const QString& columnSql, QString* error = nullptr);

// "name" with inner quotes doubled: valid on both engines, keeps the case.
QString QuoteIdentifier(const QString& name);
// The text with \, % and _ escaped for LIKE … ESCAPE '\'.
QString EscapeLike(const QString& text);

} // namespace qm
