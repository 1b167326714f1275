#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace qm {

class Database;

// One row of the send log (tSendList).
struct SendLogEntry {
    int id = 0;
    QString userCode;
    QString user;
    QString mobiles; // the receivers as sent, comma-separated
    QDateTime time;
    QString text;    // the message as sent, signature included
    QString pcIp;
    QString pcName;
};

// The send log, on its own database (DataStore::sendLog()).
class SendLog {
public:
    explicit SendLog(Database& db) : m_db(db) {}

    void write(const SendLogEntry& entry);
    void clear();
    bool isEmpty();
    std::optional<SendLogEntry> find(int id);
    // The newest `count` rows, oldest first (all when count < 0).
    QList<SendLogEntry> last(int count);

    // The rows as the log window lists and prints them; the long columns cut
    // at 5000 characters.
    static QString listSql(bool newestFirst);
    // The seven lines the detail window copies to the clipboard.
    static QString propertyText(const SendLogEntry& entry);

private:
    Database& m_db;
};

} // namespace qm
