#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace qm {

class Database;

// What the note message window needs of one delivery note.
struct NoteMessage {
    QString mobile;  // the customer's MobilPhone
    QString contact; // "[联系人]"
    QString code;    // "[送货单号]"
    QDate orderDate; // "[送货日期]"

    // The note as stored; nothing when there is no such note.
    static std::optional<NoteMessage> ofNote(Database& db, const QString& noteCode);
};

} // namespace qm
