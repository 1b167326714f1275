#include "desk/PostcodeLookup.h"

#include "store/Database.h"

#include <QSqlQuery>

namespace qm::PostcodeLookup {

QList<PostcodeRow> find(Database& reference, By by, const QString& text)
{
    const QString typed = text.trimmed();
    QString sql = QStringLiteral("SELECT AreaNo, Province, County, PostCode FROM PostCode");
    QVariantList params;
    if (!typed.isEmpty()) {
        // The typed text is a value, never part of the pattern's syntax.
        QString pattern = typed;
        pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('%'), QLatin1String("\\%"))
            .replace(QLatin1Char('_'), QLatin1String("\\_"));
        pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
        if (by == By::Area) {
            sql += QStringLiteral(" WHERE Province LIKE ? ESCAPE '\\' OR County LIKE ? ESCAPE '\\'");
            params << pattern << pattern;
        } else {
            sql += QStringLiteral(" WHERE PostCode LIKE ? ESCAPE '\\'");
            params << pattern;
        }
    }
    sql += QStringLiteral(" ORDER BY AreaNo");
    QList<PostcodeRow> rows;
    QSqlQuery q = reference.query(sql, params);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return rows;
}

} // namespace qm::PostcodeLookup
