#include "store/Settings.h"

#include "store/Database.h"

namespace qm {

QString Settings::text(int id) const
{
    return find(id).value_or(QString());
}

std::optional<QString> Settings::find(int id) const
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT A_Value FROM DataBaseInfo WHERE ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

QMap<int, QString> Settings::all() const
{
    QMap<int, QString> values;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, A_Value FROM DataBaseInfo"));
    while (q.next())
        values.insert(q.value(0).toInt(), q.value(1).toString());
    return values;
}

bool Settings::set(int id, const QString& value)
{
    return m_db.exec(QStringLiteral("UPDATE DataBaseInfo SET A_Value = ? WHERE ID = ?"), {value, id}) > 0;
}

void Settings::setMany(const QList<QPair<int, QString>>& values)
{
    Transaction tx(m_db);
    for (const auto& [id, value] : values)
        set(id, value);
    tx.commit();
}

} // namespace qm
