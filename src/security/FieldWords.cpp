/*
 * Reads tSysField in fCode order into three parallel lists, so index i - 1 of each list belongs to
 * word i; word() falls back to the default when the custom word is blank.
 */
#include "security/FieldWords.h"

#include "store/Database.h"

namespace qm {

void FieldWords::load(Database& db)
{
    // Clearing first makes a second load replace the words instead of appending a second copy
    // after the first.
    m_defaults.clear();
    m_customs.clear();
    m_required.clear();
    QSqlQuery q = db.query(QStringLiteral("SELECT fNameA, fNameB, fBit FROM tSysField ORDER BY fCode"));
    while (q.next()) {
        m_defaults << q.value(0).toString();
        m_customs << q.value(1).toString();
        m_required << (q.value(2).toInt() != 0);
    }
}

QString FieldWords::word(int i) const
{
    const QString custom = customWord(i);
    return custom.trimmed().isEmpty() ? defaultWord(i) : custom;
}

} // namespace qm
