#include "cli/NoteJson.h"

#include "cli/RowJson.h"
#include "store/Database.h"

#include <QJsonArray>
#include <QSqlRecord>

namespace qm {

std::optional<QJsonObject> NoteToJson(Database& db, const QString& code)
{
    QSqlQuery header = db.query(QStringLiteral("SELECT * FROM Xsfh WHERE code = ?"), {code});
    if (!header.next())
        return std::nullopt;
    QJsonObject note = RowToJson(header, MainTableDef("Xsfh"));
    const QString stored = header.record().value(QStringLiteral("code")).toString();
    QJsonArray lines;
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM Xsfh_Content WHERE mainform = ? ORDER BY sid"), {stored});
    const RowJson line(q.record(), MainTableDef("Xsfh_Content"));
    while (q.next())
        lines.append(line(q));
    note.insert(QStringLiteral("lines"), lines);
    return note;
}

} // namespace qm
