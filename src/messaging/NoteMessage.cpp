/*
 * Loads the few fields of one delivery note that the note message window needs, joining the note
 * in Xsfh to its customer in Client for the mobile number.
 */
#include "messaging/NoteMessage.h"

#include "store/Database.h"
#include "store/Dialect.h"

#include <QSqlQuery>

namespace qm {

std::optional<NoteMessage> NoteMessage::ofNote(Database& db, const QString& noteCode)
{
    // The LEFT JOIN still finds a note whose customer is missing; its mobile then comes out empty
    // after trimming.
    QSqlQuery q = db.query(QStringLiteral("SELECT X.code, X.contactman, X.orderdate, C.MobilPhone FROM Xsfh X "
                                          "LEFT JOIN Client C ON C.code = X.clientcode WHERE X.code = ?"),
                           {noteCode});
    if (!q.next())
        return std::nullopt;
    NoteMessage m;
    m.code = q.value(0).toString();
    m.contact = q.value(1).toString();
    m.orderDate = Dialect::toDateTime(q.value(2)).date();
    m.mobile = q.value(3).toString().trimmed();
    return m;
}

} // namespace qm
