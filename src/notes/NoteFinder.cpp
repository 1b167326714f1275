#include "notes/NoteFinder.h"

#include "store/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace qm {

QList<NoteFinderRow> ReadNoteFinderRows(Database& db, const DateRange& period)
{
    QString sql = QStringLiteral("SELECT code, clientname, username, orderdate, payment FROM Xsfh");
    QVariantList params;
    if (!period.all) {
        sql += QStringLiteral(" WHERE orderdate >= ? AND orderdate < ?");
        params << db.dialect().toDb(QDateTime(period.from, QTime(0, 0)))
               << db.dialect().toDb(QDateTime(period.to.addDays(1), QTime(0, 0)));
    }
    sql += QStringLiteral(" ORDER BY code");
    QList<NoteFinderRow> rows;
    QSqlQuery q = db.query(sql, params);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     Dialect::toDateTime(q.value(3)).date(), q.value(4).toString()});
    return rows;
}

namespace {

QString upperLatin(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// The answer of a locate on the list: a row whose field equals (or begins
// with) the value, letter case aside.
bool locate(const QStringList& texts, const FindQuery& query)
{
    const QString value = query.comparedValue();
    for (const QString& t : texts) {
        const bool hit = query.kind == FindKind::Exact ? t.compare(value, Qt::CaseInsensitive) == 0
                                                       : t.startsWith(value, Qt::CaseInsensitive);
        if (hit)
            return true;
    }
    return false;
}

int scan(const QStringList& texts, int from, const FindQuery& query)
{
    for (int i = std::max(from, 0); i < texts.size(); ++i)
        if (query.matches(texts.at(i)))
            return i;
    return -1;
}

FindOutcome closingCheck(const QStringList& texts, int found)
{
    if (found < 0)
        return {int(texts.size()) - 1, kFindNoNextMessage};
    return {found, {}};
}

} // namespace

QString FindQuery::comparedValue() const
{
    return ignoreCase ? upperLatin(value) : value;
}

bool FindQuery::matches(const QString& fieldText) const
{
    const QString v = comparedValue();
    const QString field = ignoreCase ? upperLatin(fieldText) : fieldText;
    switch (kind) {
    case FindKind::Exact:
        return fieldText == v;
    case FindKind::StartsWith:
        return field.startsWith(v);
    case FindKind::Contains:
        return !v.isEmpty() && field.contains(v);
    }
    return false;
}

FindOutcome FindFirstNote(const QStringList& fieldTexts, const FindQuery& query)
{
    if (fieldTexts.isEmpty())
        return {std::nullopt, kFindNothingMessage};
    if (query.kind != FindKind::Contains && !locate(fieldTexts, query))
        return {std::nullopt, kFindNothingMessage};
    const int found = scan(fieldTexts, 0, query);
    if (query.kind == FindKind::Contains && found < 0)
        return {int(fieldTexts.size()) - 1, kFindNothingMessage};
    return closingCheck(fieldTexts, found);
}

FindOutcome FindNextNote(const QStringList& fieldTexts, int currentRow, const FindQuery& query)
{
    if (fieldTexts.isEmpty())
        return {std::nullopt, kFindNoNextMessage};
    return closingCheck(fieldTexts, scan(fieldTexts, currentRow + 1, query));
}

QStringList ChosenNoteNumbers(const QString& boxText)
{
    QString text = boxText;
    text.remove(QLatin1Char('\''));
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

std::optional<QString> AppendChosenNoteNumber(const QString& boxText, const QString& code)
{
    if (ChosenNoteNumbers(boxText).contains(code, Qt::CaseInsensitive))
        return std::nullopt;
    QString box = boxText + QStringLiteral(",'") + code + QLatin1Char('\'');
    if (box.startsWith(QLatin1Char(',')))
        box.remove(0, 1);
    return box;
}

} // namespace qm
