/*
 * Keeps the phrase library in tSMSPhrase through the given Database. Types exist only as the fType
 * values of phrases, so types() collects the distinct non-empty ones and renameType() rewrites
 * them on every phrase. listQuery and searchQuery only build the statement and its bound values
 * for the windows to run; add, update and remove change one row by fID, and text() and type() read
 * one column back.
 */
#include "messaging/SmsPhrases.h"

#include "store/Database.h"

#include <QSqlQuery>

namespace qm {

namespace {
// The list cuts fName at 500 characters; text() returns the whole value.
const QString kList = QStringLiteral(
    "SELECT fID, fType, SUBSTR(fName, 1, 500) AS fName, fUserCode, fUserName, fDate FROM tSMSPhrase");

// LIKE patterns: the operator's % and _ are letters, not wildcards.
QString containsPattern(const QString& text)
{
    QString escaped = text;
    // The backslash is escaped first; done later, it would double the escapes just added for % and
    // _. "50%_off" becomes "%50\%\_off%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}
} // namespace

QStringList SmsPhrases::types()
{
    QStringList result;
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT DISTINCT fType FROM tSMSPhrase WHERE fType IS NOT NULL AND fType <> '' ORDER BY fType"));
    while (q.next())
        result << q.value(0).toString();
    return result;
}

bool SmsPhrases::hasType(const QString& type)
{
    return m_db.scalar(QStringLiteral("SELECT 1 FROM tSMSPhrase WHERE fType = ? LIMIT 1"), {type}).isValid();
}

PhraseQuery SmsPhrases::listQuery(const QString& type)
{
    // An empty type means no filter, so every phrase is listed.
    if (type.isEmpty())
        return {kList + QStringLiteral(" ORDER BY fID"), {}};
    return {kList + QStringLiteral(" WHERE fType = ? ORDER BY fID"), {type}};
}

PhraseQuery SmsPhrases::searchQuery(const QString& text)
{
    return {kList + QStringLiteral(" WHERE fName LIKE ? ESCAPE '\\' ORDER BY fID"), {containsPattern(text)}};
}

int SmsPhrases::add(const QString& type, const QString& text, const QString& userCode, const QString& userName,
                    const QDateTime& now)
{
    // The insert and the MAX(fID) read run in one transaction, and the highest fID is returned as
    // the new phrase's.
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("INSERT INTO tSMSPhrase (fType, fName, fUserCode, fUserName, fDate) VALUES (?, ?, ?, ?, ?)"),
              {type, text, userCode, userName, now});
    const int id = m_db.scalar(QStringLiteral("SELECT MAX(fID) FROM tSMSPhrase")).toInt();
    tx.commit();
    return id;
}

void SmsPhrases::update(int id, const QString& type, const QString& text, const QString& userCode,
                        const QString& userName, const QDateTime& now)
{
    m_db.exec(QStringLiteral("UPDATE tSMSPhrase SET fType = ?, fName = ?, fUserCode = ?, fUserName = ?, fDate = ? "
                             "WHERE fID = ?"),
              {type, text, userCode, userName, now, id});
}

void SmsPhrases::remove(int id)
{
    m_db.exec(QStringLiteral("DELETE FROM tSMSPhrase WHERE fID = ?"), {id});
}

int SmsPhrases::renameType(const QString& oldName, const QString& newName)
{
    // Returns the count from exec, which the header gives as the number of phrases moved to the
    // new type name.
    return m_db.exec(QStringLiteral("UPDATE tSMSPhrase SET fType = ? WHERE fType = ?"), {newName, oldName});
}

QString SmsPhrases::text(int id)
{
    return m_db.scalar(QStringLiteral("SELECT fName FROM tSMSPhrase WHERE fID = ?"), {id}).toString();
}

QString SmsPhrases::type(int id)
{
    return m_db.scalar(QStringLiteral("SELECT fType FROM tSMSPhrase WHERE fID = ?"), {id}).toString();
}

} // namespace qm
