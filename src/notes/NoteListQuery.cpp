#include "notes/NoteListQuery.h"

#include "store/Database.h"
#include "store/Dialect.h"
#include "store/SessionSettings.h"
#include "widgets/GridFilter.h"

#include <QSqlQuery>

namespace qm {

bool NoteListConditions::hasLineConditions() const
{
    return !itemCode.isEmpty() || !itemName.isEmpty() || !spec.isEmpty() || !color.isEmpty();
}

void NoteListConditions::setPeriods(NotePeriod period, const QDate& today)
{
    const DateRange range = PeriodRange(period, today);
    orderPeriod = makePeriod = period;
    if (!range.all) {
        orderFrom = makeFrom = range.from;
        orderTo = makeTo = range.to;
    }
}

void NoteListConditions::setFirstListFilter(const SessionSettings& settings)
{
    hidePaid = settings.isOn(1083);
    hideSigned = settings.isOn(1084);
    hidePrinted = settings.isOn(1085);
}

void NoteListConditions::clearFirstListFilter()
{
    hidePaid = hideSigned = hidePrinted = false;
}

namespace {

class WhereBuilder {
public:
    explicit WhereBuilder(const Dialect& dialect) : m_dialect(dialect) {}

    void add(const QString& sql, const QVariantList& params = {})
    {
        m_sql += QStringLiteral(" AND ") + sql;
        m_params << params;
    }
    // Whole days: a note made late on the last day still belongs to the range.
    void dates(const QString& column, NotePeriod period, const QDate& from, const QDate& to)
    {
        if (period == NotePeriod::All)
            return;
        add(QStringLiteral("%1 >= ? AND %1 < ?").arg(column),
            {m_dialect.toDb(from.startOfDay()), m_dialect.toDb(to.addDays(1).startOfDay())});
    }
    // Anywhere in the field. The columns compare without case on both
    // engines (NOCASE, citext), and LIKE follows the column's comparison.
    void contains(const QString& column, const QString& text)
    {
        if (text.isEmpty())
            return;
        add(column + QStringLiteral(" LIKE ? ESCAPE '\\'"),
            {QLatin1Char('%') + EscapeLike(text) + QLatin1Char('%')});
    }

    QString sql() const { return m_sql; }
    QVariantList params() const { return m_params; }

private:
    const Dialect& m_dialect;
    QString m_sql;
    QVariantList m_params;
};

QString whereClause(const Dialect& dialect, const NoteListConditions& c, QVariantList* params)
{
    WhereBuilder w(dialect);
    w.dates(QStringLiteral("a.orderdate"), c.orderPeriod, c.orderFrom, c.orderTo);
    if (!c.ownerName.isEmpty())
        w.add(QStringLiteral("a.username = ?"), {c.ownerName});
    w.dates(QStringLiteral("a.makedate"), c.makePeriod, c.makeFrom, c.makeTo);
    w.contains(QStringLiteral("a.code"), c.code);
    w.contains(QStringLiteral("a.clientcode"), c.clientCode);
    w.contains(QStringLiteral("a.clientname"), c.clientName);
    w.contains(QStringLiteral("a.tel"), c.tel);
    w.contains(QStringLiteral("a.address"), c.address);
    w.contains(QStringLiteral("a.contactman"), c.contactMan);
    w.contains(QStringLiteral("a.handman"), c.handMan);
    if (c.hasLineConditions()) {
        // All line conditions hold on one and the same line, and a note is
        // listed once however many of its lines match.
        WhereBuilder lines(dialect);
        lines.contains(QStringLiteral("b.itemcode"), c.itemCode);
        lines.contains(QStringLiteral("b.itemname"), c.itemName);
        lines.contains(QStringLiteral("b.spec"), c.spec);
        lines.contains(QStringLiteral("b.color"), c.color);
        // Read as one set of note numbers: matching lines are found by one
        // pass over the lines instead of one look-up per listed note.
        w.add(QStringLiteral("a.code IN (SELECT b.mainform FROM xsfh_content b WHERE b.mainform IS NOT NULL") +
                  lines.sql() + QLatin1Char(')'),
              lines.params());
    }
    if (c.printed)
        w.add(QStringLiteral("a.dy = -1"));
    if (c.signedBack)
        w.add(QStringLiteral("a.sh = -1"));
    if (c.paid)
        w.add(QStringLiteral("a.sk = -1"));
    w.add(c.voided ? QStringLiteral("a.zf = -1") : QStringLiteral("a.zf = 0"));
    if (c.hidePaid)
        w.add(QStringLiteral("a.sk = 0"));
    if (c.hideSigned)
        w.add(QStringLiteral("a.sh = 0"));
    if (c.hidePrinted)
        w.add(QStringLiteral("a.dy = 0"));
    *params = w.params();
    return QStringLiteral(" FROM xsfh a WHERE a.code IS NOT NULL") + w.sql();
}

} // namespace

NoteListStatement BuildNoteListStatement(const Dialect& dialect, const NoteListConditions& conditions)
{
    NoteListStatement s;
    s.select = QStringLiteral("SELECT a.*") + whereClause(dialect, conditions, &s.params);
    return s;
}

const QStringList& NoteListSummedFields()
{
    static const QStringList fields = {QStringLiteral("Total"),    QStringLiteral("cbtotal"),
                                       QStringLiteral("lrtotal"),  QStringLiteral("fYHMoney"),
                                       QStringLiteral("fYSMoney"), QStringLiteral("fYFMoney"),
                                       QStringLiteral("fWSMoney")};
    return fields;
}

double NoteListTotals::sumOf(const QString& field) const
{
    const double values[] = {total, cbtotal, lrtotal, fYHMoney, fYSMoney, fYFMoney, fWSMoney};
    const QStringList& fields = NoteListSummedFields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return values[i];
    return 0;
}

NoteListStatement BuildNoteListTotalsStatement(const Dialect& dialect, const NoteListConditions& conditions)
{
    QStringList sums;
    for (const QString& f : NoteListSummedFields())
        sums << QStringLiteral("COALESCE(SUM(a.%1), 0)").arg(f);
    NoteListStatement s;
    s.select = QStringLiteral("SELECT COUNT(*), ") + sums.join(QStringLiteral(", ")) +
               whereClause(dialect, conditions, &s.params);
    return s;
}

NoteListTotals QueryNoteListTotals(Database& db, const NoteListConditions& conditions)
{
    const NoteListStatement s = BuildNoteListTotalsStatement(db.dialect(), conditions);
    QSqlQuery q = db.query(s.select, s.params);
    NoteListTotals t;
    if (!q.next())
        return t;
    t.notes = q.value(0).toLongLong();
    double* targets[] = {&t.total, &t.cbtotal, &t.lrtotal, &t.fYHMoney, &t.fYSMoney, &t.fYFMoney, &t.fWSMoney};
    for (int i = 0; i < 7; ++i)
        *targets[i] = q.value(i + 1).toDouble();
    return t;
}

} // namespace qm
