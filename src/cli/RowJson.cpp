#include "cli/RowJson.h"

#include "store/Dialect.h"
#include "store/Schema.h"

namespace qm {

const TableDef& MainTableDef(const char* name)
{
    for (const TableDef& t : mainTables())
        if (qstrcmp(t.name, name) == 0)
            return t;
    Q_UNREACHABLE();
}

QJsonObject RowToJson(const QSqlRecord& record, const TableDef& table)
{
    QJsonObject row;
    for (const ColumnDef& c : table.columns) {
        const QString name = QString::fromLatin1(c.name);
        const int i = record.indexOf(name);
        if (i < 0)
            continue;
        const QVariant v = record.value(i);
        if (v.isNull()) {
            row.insert(name, QJsonValue::Null);
            continue;
        }
        switch (c.type) {
        case ColumnType::Double:
            row.insert(name, v.toDouble());
            break;
        case ColumnType::Integer:
        case ColumnType::Counter:
        case ColumnType::YesNo:
            row.insert(name, v.toLongLong());
            break;
        case ColumnType::DateTime:
            row.insert(name, Dialect::dateTimeText(Dialect::toDateTime(v)));
            break;
        case ColumnType::Binary:
            row.insert(name, QString::fromLatin1(v.toByteArray().toBase64()));
            break;
        default:
            row.insert(name, v.toString());
        }
    }
    return row;
}

} // namespace qm
