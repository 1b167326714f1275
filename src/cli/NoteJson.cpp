#include "cli/NoteJson.h"

#include "store/Database.h"
#include "store/Dialect.h"
#include "store/Schema.h"

#include <QJsonArray>
#include <QSqlRecord>

namespace qm {

namespace {

const TableDef& tableDef(const char* name)
{
    for (const TableDef& t : mainTables())
        if (qstrcmp(t.name, name) == 0)
            return t;
    Q_UNREACHABLE();
}

// One row under the column names and kinds of the table's definition (the
// server may report names in lower case).
QJsonObject rowToJson(const QSqlRecord& record, const TableDef& table)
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

} // namespace

std::optional<QJsonObject> NoteToJson(Database& db, const QString& code)
{
    QSqlQuery header = db.query(QStringLiteral("SELECT * FROM Xsfh WHERE code = ?"), {code});
    if (!header.next())
        return std::nullopt;
    QJsonObject note = rowToJson(header.record(), tableDef("Xsfh"));
    const QString stored = header.record().value(QStringLiteral("code")).toString();
    QJsonArray lines;
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM Xsfh_Content WHERE mainform = ? ORDER BY sid"), {stored});
    while (q.next())
        lines.append(rowToJson(q.record(), tableDef("Xsfh_Content")));
    note.insert(QStringLiteral("lines"), lines);
    return note;
}

} // namespace qm
