#include "cli/MasterJson.h"

#include "cli/RowJson.h"
#include "masterdata/MasterRecordKind.h"
#include "store/Database.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QTextStream>

namespace qm {

std::optional<QJsonObject> MasterRecordToJson(Database& db, const MasterRecordKind& kind, const QString& code)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1 WHERE code = ?").arg(kind.table), {code});
    if (!q.next())
        return std::nullopt;
    return RowToJson(q, MainTableDef(qPrintable(kind.table)));
}

int WriteMasterRecordList(Database& db, const MasterRecordKind& kind, QTextStream& out)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY code").arg(kind.table));
    const RowJson row(q.record(), MainTableDef(qPrintable(kind.table)));
    int rows = 0;
    out << '[';
    while (q.next()) {
        out << (rows++ ? ",\n  " : "\n  ")
            << QString::fromUtf8(QJsonDocument(row(q)).toJson(QJsonDocument::Compact));
    }
    out << (rows ? "\n]\n" : "]\n");
    return rows;
}

} // namespace qm
