#include "notes/NoteListQuery.h"

#include "store/Database.h"
#include "store/Dialect.h"
#include "grid/GridFilter.h"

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

void NoteListConditions::setFirstListFilter(const NoteListSettings& settings)
{
    hidePaid = settings.hidePaid;
    hideSigned = settings.hideSigned;
    hidePrinted = settings.hidePrinted;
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
    // `asSidSet`: the range as the set of its notes' sids, read from the
    // date's index alone (see whereClause).
    void dates(const QString& column, NotePeriod period, const QDate& from, const QDate& to, bool asSidSet = false)
    {
        if (period == NotePeriod::All)
            return;
        const QString range = asSidSet ? QStringLiteral("a.sid IN (SELECT sid FROM xsfh WHERE %1 >= ? AND %1 < ?)")
                                       : QStringLiteral("a.%1 >= ? AND a.%1 < ?");
        add(range.arg(column), {m_dialect.toDb(from.startOfDay()), m_dialect.toDb(to.addDays(1).startOfDay())});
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

// What the statement is read for: the list's rows, read a chunk at a time in
// sid order, or the footers over every note.
enum class Reading { Rows, Totals };

QString whereClause(const Dialect& dialect, const NoteListConditions& c, Reading reading, QVariantList* params)
{
    // SQLite, rows with a line condition: the lines are looked into note by
    // note in sid order, so the first chunk stops after its first matching
    // notes instead of reading every line there is. The periods are then
    // sets of sids from their date's index, which SQLite walks in sid order;
    // a plain range would have it read the whole period first and sort it.
    // PostgreSQL finds the matching lines with a semi-join by itself.
    const bool noteByNote = reading == Reading::Rows && !dialect.isPostgres() && c.hasLineConditions();
    WhereBuilder w(dialect);
    w.dates(QStringLiteral("orderdate"), c.orderPeriod, c.orderFrom, c.orderTo, noteByNote);
    if (!c.ownerName.isEmpty())
        w.add(QStringLiteral("a.username = ?"), {c.ownerName});
    w.dates(QStringLiteral("makedate"), c.makePeriod, c.makeFrom, c.makeTo, noteByNote);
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
        if (noteByNote)
            w.add(QStringLiteral("EXISTS (SELECT 1 FROM xsfh_content b WHERE b.mainform = a.code") + lines.sql() +
                      QLatin1Char(')'),
                  lines.params());
        else
            // One set of note numbers: matching lines are found by one pass
            // over the lines instead of one look-up per note.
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
    if (c.voided)
        w.add(QStringLiteral("a.zf = -1"));
    else if (!c.withVoid)
        w.add(QStringLiteral("a.zf = 0"));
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
    s.select = QStringLiteral("SELECT a.*") + whereClause(dialect, conditions, Reading::Rows, &s.params);
    // PostgreSQL would answer "the first rows in sid order" of a period by
    // walking the primary key from the oldest note, expecting the period's
    // notes spread over the years, when they all sit at the end: the cost
    // grew with every year kept. Kept apart ("OFFSET 0"), the period is read
    // through its date's index and only its own notes are sorted. Not with
    // line conditions: looking into the lines of every note of the period
    // costs more than the walk, which stops at the first matching notes.
    const bool period = conditions.orderPeriod != NotePeriod::All || conditions.makePeriod != NotePeriod::All;
    if (dialect.isPostgres() && period && !conditions.hasLineConditions())
        s.select += QStringLiteral(" OFFSET 0");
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
               whereClause(dialect, conditions, Reading::Totals, &s.params);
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

std::optional<int> NotesListedBefore(Database& db, const QString& statement, const QVariantList& params,
                                     const QString& code)
{
    const QVariant sid = db.scalar(QStringLiteral("SELECT sid FROM xsfh WHERE code = ?"), {code});
    if (sid.isNull())
        return std::nullopt;
    QVariantList all = params;
    all << sid;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) AS qm_rows WHERE sid < ?").arg(statement), all).toInt();
}

} // namespace qm
