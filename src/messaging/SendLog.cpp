/*
 * Reads and writes the send log table tSendList through the given Database. entryOf turns one row,
 * selected in kColumns order, into a SendLogEntry for find() and last(); write() appends a row and
 * clear() empties the table. The static listSql and propertyText give the log windows their list
 * statement and the detail text without touching the database.
 */
#include "messaging/SendLog.h"

#include "core/DateDisplay.h"
#include "store/Database.h"
#include "store/Dialect.h"

#include <QSqlQuery>

namespace qm {

namespace {

// entryOf reads these by position, so their order must match its indexes 0 to 7.
const char* const kColumns = "fID, fUserID, fUser, fMobNO, fSTime, fMSB, fPCIP, fPCName";

SendLogEntry entryOf(const QSqlQuery& q)
{
    SendLogEntry e;
    e.id = q.value(0).toInt();
    e.userCode = q.value(1).toString();
    e.user = q.value(2).toString();
    e.mobiles = q.value(3).toString();
    e.time = Dialect::toDateTime(q.value(4));
    e.text = q.value(5).toString();
    e.pcIp = q.value(6).toString();
    e.pcName = q.value(7).toString();
    return e;
}

} // namespace

void SendLog::write(const SendLogEntry& e)
{
    // fID is left out of the insert, so the entry's own id is ignored here.
    m_db.exec(QStringLiteral("INSERT INTO tSendList (fUserID, fUser, fMobNO, fSTime, fMSB, fPCIP, fPCName) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {e.userCode, e.user, e.mobiles, e.time, e.text, e.pcIp, e.pcName});
}

void SendLog::clear()
{
    m_db.exec(QStringLiteral("DELETE FROM tSendList"));
}

bool SendLog::isEmpty()
{
    return !m_db.scalar(QStringLiteral("SELECT 1 FROM tSendList LIMIT 1")).isValid();
}

std::optional<SendLogEntry> SendLog::find(int id)
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1 FROM tSendList WHERE fID = ?").arg(QLatin1String(kColumns)), {id});
    if (!q.next())
        return std::nullopt;
    return entryOf(q);
}

QList<SendLogEntry> SendLog::last(int count)
{
    QString sql = QStringLiteral("SELECT %1 FROM tSendList ORDER BY fID DESC").arg(QLatin1String(kColumns));
    QVariantList params;
    // A negative count adds no LIMIT and lists every row; a count of 0 gives an empty list.
    if (count >= 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << count;
    }
    QList<SendLogEntry> entries;
    QSqlQuery q = m_db.query(sql, params);
    // Rows arrive newest first and prepend reverses them: ids 9, 8, 7 for count 3 come out as 7,
    // 8, 9.
    while (q.next())
        entries.prepend(entryOf(q));
    return entries;
}

QString SendLog::listSql(bool newestFirst)
{
    return QStringLiteral("SELECT fID, fUserID, fUser, SUBSTR(fMobNO, 1, 5000) AS fMobNO, fSTime, "
                          "SUBSTR(fMSB, 1, 5000) AS fMSB, fPCIP, fPCName FROM tSendList ORDER BY fID") +
           (newestFirst ? QStringLiteral(" DESC") : QString());
}

QString SendLog::propertyText(const SendLogEntry& e)
{
    const QString tab = QStringLiteral("\t");
    const QString br = QStringLiteral("\r\n");
    return QStringLiteral("    日期:") + tab + DateDisplay::dateTime(e.time) + br + QStringLiteral("用户编号:") + tab +
           e.userCode + br + QStringLiteral("用户名称:") + tab + e.user + br + QStringLiteral("计 算 机:") + tab +
           e.pcName + br + QStringLiteral("  IP地址:") + tab + e.pcIp + br + QStringLiteral("  日志ID:") + tab +
           (e.id ? QString::number(e.id) : QString()) + br + QStringLiteral("    描述:") + br + e.text;
}

} // namespace qm
