#include "store/Settings.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/SettingDefinitions.h"

#include <QDateTime>
#include <QSysInfo>

namespace qm {

namespace {

const QString kLogAct = QStringLiteral("系统参数");

} // namespace

QString Settings::text(int id) const
{
    return find(id).value_or(QString());
}

std::optional<QString> Settings::find(int id) const
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT A_Value FROM DataBaseInfo WHERE ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    const QString stored = q.value(0).toString();
    q.finish();
    return checked(id, stored);
}

QMap<int, QString> Settings::all() const
{
    QMap<int, QString> values;
    {
        QSqlQuery q = m_db.query(QStringLiteral("SELECT ID, A_Value FROM DataBaseInfo"));
        while (q.next())
            values.insert(q.value(0).toInt(), q.value(1).toString());
    }
    for (auto it = values.begin(); it != values.end(); ++it)
        it.value() = checked(it.key(), it.value());
    return values;
}

bool Settings::set(int id, const QString& value)
{
    if (const auto refusal = SettingDefinitions::unreadable(id, value))
        throw ConversionError(*refusal);
    return m_db.exec(QStringLiteral("UPDATE DataBaseInfo SET A_Value = ? WHERE ID = ?"), {value, id}) > 0;
}

void Settings::setMany(const QList<QPair<int, QString>>& values)
{
    for (const auto& [id, value] : values)
        if (const auto refusal = SettingDefinitions::unreadable(id, value))
            throw ConversionError(*refusal);
    Transaction tx(m_db);
    for (const auto& [id, value] : values)
        set(id, value);
    tx.commit();
}

QString Settings::checked(int id, const QString& stored) const
{
    bool fellBack = false;
    const QString value = SettingDefinitions::effective(id, stored, &fellBack);
    if (fellBack)
        logFallback(id, stored);
    return value;
}

void Settings::logFallback(int id, const QString& stored) const
{
    // Reading must work where nothing can be written.
    if (m_db.readOnly())
        return;
    const QString line = SettingDefinitions::fallbackNotice(id, stored);
    try {
        // A savepoint when a save is under way: a failed line must not end
        // that save's transaction on PostgreSQL.
        Transaction tx(m_db);
        // One line for each bad value, not one for every reading of it.
        if (!m_db.scalar(QStringLiteral("SELECT 1 FROM SysLog WHERE A_Act = ? AND A_ActLog = ?"), {kLogAct, line})
                 .isValid())
            m_db.exec(QStringLiteral("INSERT INTO SysLog (A_Code, A_Name, A_HostName, A_HostIP, A_ActDateTime, A_Act, "
                                     "A_ActLog) VALUES ('', '', ?, '', ?, ?, ?)"),
                      {QSysInfo::machineHostName().left(15), QDateTime::currentDateTime(), kLogAct, line});
        tx.commit();
    } catch (const DbError&) {
        // The default is in use either way; the line waits for a reading
        // that can write it.
    }
}

} // namespace qm
