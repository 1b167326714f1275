#include "printing/NotePrintedMark.h"

#include "printing/NotePrintSettings.h"
#include "store/Database.h"
#include "store/SessionSettings.h"

namespace qm {

bool MarkNotePrinted(Database& db, const SessionSettings& settings, const QString& code, const QString& operatorName,
                     const QDateTime& now)
{
    if (!NotePrintSettings::fromSession(settings).markPrinted)
        return false;
    if (db.scalar(QStringLiteral("SELECT zf FROM Xsfh WHERE code = ?"), {code}).toInt() != 0)
        return false;
    db.exec(QStringLiteral("UPDATE Xsfh SET dy = -1, dyman = ?, dyrq = ? WHERE code = ?"),
            {operatorName, db.dialect().toDb(now), code});
    return true;
}

} // namespace qm
