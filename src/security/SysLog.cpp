/*
 * Writes one line to table SysLog for an operator and prunes the table first once it has reached a
 * row limit. The limit, the days kept and the kind of pruning are settings, read from the session
 * snapshot when it holds them and from the database otherwise. Each line records the host name and
 * its IPv4 address, which is looked up once per name and cached for the program's run.
 */
#include "security/SysLog.h"

#include "security/OperatorSession.h"
#include "store/Database.h"
#include "store/SessionSettings.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

#include <QDate>
#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QMutex>

namespace qm {

SysLog::SysLog(Database& db, const SessionSettings* session) : m_db(db), m_session(session) {}

QString SysLog::setting(int id) const
{
    if (m_session && SessionSettings::holds(id))
        return m_session->value(id);
    return Settings(m_db).text(id);
}

int SysLog::rowLimit() const
{
    return SettingValue::toInt(setting(1031), 100);
}

int SysLog::daysKept() const
{
    return SettingValue::toInt(setting(1032), 1);
}

bool SysLog::prunesOldRowsOnly() const
{
    return SettingValue::toBool(setting(1033));
}

void SysLog::WriteSysLog(const OperatorSession& op, const QString& act, const QString& description,
                         const QDateTime& now)
{
    const QDate today = now.date();
    const int keep = daysKept();
    const int limit = rowLimit();

    // The count, the prune and the insert are committed together at tx.commit().
    Transaction tx(m_db);
    const int rows = m_db.scalar(QStringLiteral("SELECT COUNT(*) AS rc FROM SysLog")).toInt();
    // A limit of 0 or below never prunes; with a limit of 100 and 100 rows present, the table is
    // pruned before the new row goes in.
    if (limit > 0 && rows >= limit) {
        // With keep 1 on the 10th, the rows from the 9th 00:00:00 to the 10th 23:59:59 stay, and
        // every row outside that range is deleted.
        if (prunesOldRowsOnly()) {
            // Rows of the last `keep` days, today included, stay.
            m_db.exec(QStringLiteral("DELETE FROM SysLog WHERE NOT A_ActDateTime BETWEEN ? AND ?"),
                      {QDateTime(today.addDays(-keep), QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59))});
        } else {
            m_db.exec(QStringLiteral("DELETE FROM SysLog"));
        }
    }
    const QString host = LocalHostName();
    m_db.exec(QStringLiteral("INSERT INTO SysLog (A_Code, A_Name, A_HostName, A_HostIP, A_ActDateTime, A_Act, "
                             "A_ActLog) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {op.code, op.name, host, HostIpAddress(host), now, act, description});
    tx.commit();
}

QString LocalHostName()
{
    // The name is cut to its first 15 characters before it is stored or resolved.
    return QHostInfo::localHostName().left(15);
}

QString HostIpAddress(const QString& hostName)
{
    // A name that does not resolve may take seconds to fail; the answer does
    // not change while the program runs.
    static QMutex mutex;
    static QHash<QString, QString> known;
    {
        QMutexLocker lock(&mutex);
        auto it = known.constFind(hostName);
        if (it != known.constEnd())
            return *it;
    }
    QString address;
    // An empty name is not resolved and caches an empty address, as does a name with no IPv4
    // address.
    if (!hostName.isEmpty()) {
        const QHostInfo info = QHostInfo::fromName(hostName);
        for (const QHostAddress& a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a.toString();
                break;
            }
        }
    }
    // The lookup runs without the lock, and its result is stored under the lock.
    QMutexLocker lock(&mutex);
    known.insert(hostName, address);
    return address;
}

} // namespace qm
