#include "cli/RowJson.h"

#include "store/Dialect.h"
#include "store/Schema.h"

#include <QSqlQuery>

namespace qm {

namespace {

QJsonValue jsonOf(const QVariant& v, ColumnType type)
{
    if (v.isNull())
        return QJsonValue::Null;
    switch (type) {
    case ColumnType::Double:
        return v.toDouble();
    case ColumnType::Integer:
    case ColumnType::Counter:
    case ColumnType::YesNo:
        return v.toLongLong();
    case ColumnType::DateTime:
        return Dialect::dateTimeText(Dialect::toDateTime(v));
    case ColumnType::Binary:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return v.toString();
    }
}

} // namespace

const TableDef& MainTableDef(const char* name)
{
    for (const TableDef& t : mainTables())
        if (qstrcmp(t.name, name) == 0)
            return t;
    Q_UNREACHABLE();
}

RowJson::RowJson(const QSqlRecord& layout, const TableDef& table)
{
    for (const ColumnDef& c : table.columns) {
        const QString name = QString::fromLatin1(c.name);
        const int i = layout.indexOf(name);
        if (i >= 0)
            m_columns.push_back({name, i, c.type});
    }
}

QJsonObject RowJson::operator()(const QSqlQuery& query) const
{
    QJsonObject row;
    for (const Column& c : m_columns)
        row.insert(c.name, jsonOf(query.value(c.index), c.type));
    return row;
}

QJsonObject RowToJson(const QSqlQuery& query, const TableDef& table)
{
    return RowJson(query.record(), table)(query);
}

} // namespace qm
