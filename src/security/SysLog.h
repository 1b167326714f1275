#pragma once

#include <QDateTime>
#include <QString>

namespace qm {

class Database;
class SessionSettings;
struct OperatorSession;

// Appends rows to SysLog and keeps the table within its configured size.
class SysLog {
public:
    // Limits come from the session's snapshot when there is one, else from
    // the settings table at the moment of writing.
    explicit SysLog(Database& db, const SessionSettings* session = nullptr);

    // Writes one line stamped `now`; when the table has reached its limit it
    // is pruned first. The time is this computer's, like every other date the
    // program writes and the pruning window, never the database server's.
    // Database errors reach the caller.
    void WriteSysLog(const OperatorSession& op, const QString& act, const QString& description,
                     const QDateTime& now = QDateTime::currentDateTime());

private:
    QString setting(int id) const;
    // The limits, each read when it is needed: the rows the table may hold
    // (0: no limit), the days of rows that stay when it is full, and whether
    // only the older rows go then (else every row goes).
    int rowLimit() const;         // 1031
    int daysKept() const;         // 1032
    bool prunesOldRowsOnly() const; // 1033

    Database& m_db;
    const SessionSettings* m_session;
};

// The computer's name as the system reports it, at most 15 characters.
QString LocalHostName();
// The first IPv4 address of a host name as "a.b.c.d", or "" when it does not
// resolve. Each name is looked up once per run.
QString HostIpAddress(const QString& hostName);

} // namespace qm
