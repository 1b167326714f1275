#include "store/BillNumbering.h"

#include "core/NumberFormat.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace qm {

namespace {

// Longest sequence the generator follows when a sequence has outgrown the
// width of its rule.
constexpr int kMaxWidth = 18;

struct Rule {
    QString prefix;
    QString dateRule;
    QString widthTemplate;
};

struct Candidate {
    QString stem;  // prefix + date part
    qint64 sequence = 1;
    QString mask;  // display mask of the sequence
    QString code() const { return stem + FormatNumber(double(sequence), mask); }
};

QString checkedTable(const QString& tableName)
{
    // The table name goes into the statement's text, so only the three
    // numbered tables are accepted.
    for (const char* known : {"xsfh", "ItemCode", "Client"})
        if (tableName.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1String(known);
    throw DbError(QStringLiteral("不能为表“%1”编号").arg(tableName));
}

QString datePart(const Rule& rule, const QDate& today)
{
    QString format;
    if (rule.dateRule == QStringLiteral("年月日"))
        format = QStringLiteral("yyyyMMdd");
    else if (rule.dateRule == QStringLiteral("年-月-日"))
        format = QStringLiteral("yyyy-MM-dd");
    else if (rule.dateRule == QStringLiteral("月日"))
        format = QStringLiteral("MMdd");
    else if (rule.dateRule == QStringLiteral("月-日"))
        format = QStringLiteral("MM-dd");
    else
        return {};
    const QString lead = rule.prefix.trimmed().isEmpty() ? QString() : QStringLiteral("-");
    return lead + today.toString(format) + QLatin1Char('-');
}

// Blank forms write a date part for every rule: the rules without one of
// their own print month and day, so a form always shows when it was made.
QString blankDatePart(const Rule& rule, const QDate& today)
{
    QString format = QStringLiteral("MM-dd");
    if (rule.dateRule == QStringLiteral("年月日"))
        format = QStringLiteral("yyyyMMdd");
    else if (rule.dateRule == QStringLiteral("年-月-日"))
        format = QStringLiteral("yyyy-MM-dd");
    else if (rule.dateRule == QStringLiteral("月日"))
        format = QStringLiteral("MMdd");
    const QString lead = rule.prefix.trimmed().isEmpty() ? QString() : QStringLiteral("-");
    return lead + today.toString(format) + QLatin1Char('-');
}

// Reads MaxCode as the classic integer conversion does: optional blanks and
// sign, then digits only. Anything else gives nothing.
std::optional<qint64> readInteger(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    const QString text = value.toString();
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    const QString rest = text.mid(i);
    bool ok = false;
    const qint64 number = rest.toLongLong(&ok, 10);
    if (!ok || rest.startsWith(QLatin1Char('+')) || rest.contains(QLatin1Char(' ')))
        return std::nullopt;
    return number;
}

qint64 allNines(int width)
{
    qint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = v * 10 + 9;
    return v;
}

// The statement parts that pick the codes of the running sequence.
struct Scope {
    QString table;
    bool noteClass = false;
    bool datedNotes = false; // a note rule with a date part: "-" before the sequence
    int mode = 1;
    QString prefix;
    QDate today;
};

// Highest sequence among codes whose last `width` characters are the sequence.
// `digitsOnly` keeps out codes with other characters there: used when looking
// for sequences that outgrew the rule's width.
QVariant maxOfWidth(Database& db, const Scope& s, int width, bool digitsOnly)
{
    const Dialect& d = db.dialect();
    QStringList where{QStringLiteral("(1 = 1)")};
    QVariantList params;
    const QString tail = d.right(QStringLiteral("code"), width);
    if (s.datedNotes) {
        where << d.mid(d.right(QStringLiteral("code"), width + 1), 1, 1) + QStringLiteral(" = '-'");
        if (s.mode == 2) {
            // The same year and month, written as the index on year, month
            // and the code's tail has them: the highest sequence is then the
            // month's last index entry, not a read of the month's codes.
            where << d.year(QStringLiteral("makedate")) + QStringLiteral(" = ?")
                  << d.month(QStringLiteral("makedate")) + QStringLiteral(" = ?");
            params << s.today.year() << s.today.month();
        } else if (s.mode == 3) {
            // Only the day of the month is compared, so the day's sequence
            // continues from the same day of any earlier month.
            where << d.day(QStringLiteral("makedate")) + QStringLiteral(" = ?");
            params << s.today.day();
        }
    } else if (digitsOnly) {
        // Codes made by the rule: the prefix followed by the digits.
        where << d.length(QStringLiteral("code")) + QStringLiteral(" = ?");
        params << int(s.prefix.size() + width);
        where << QStringLiteral("substr(code, 1, ?) = ?");
        params << int(s.prefix.size()) << s.prefix;
    }
    if (digitsOnly)
        where << d.isDigits(tail);
    const QString sql = QStringLiteral("SELECT MAX(%1) AS MaxCode FROM %2 WHERE %3")
                            .arg(tail, s.table, where.join(QStringLiteral(" AND ")));
    return db.scalar(sql, params);
}

// The highest sequence of the scope among the notes and, for notes, among
// the numbers reserved by blank forms: a printed form's number is in use.
std::optional<qint64> highestOfWidth(Database& db, const Scope& s, int width, bool digitsOnly)
{
    std::optional<qint64> max = readInteger(maxOfWidth(db, s, width, digitsOnly));
    if (s.noteClass) {
        Scope reserved = s;
        reserved.table = QStringLiteral("ReservedCode");
        const std::optional<qint64> r = readInteger(maxOfWidth(db, reserved, width, digitsOnly));
        if (r && (!max || *r > *max))
            max = r;
    }
    return max;
}

// `blank`: the number of a blank note form, whose date part is written for
// every rule and always followed by "-".
Candidate nextCandidate(Database& db, const QString& settingId, const QString& className,
                        const QString& tableName, const QDate& today, bool blank = false)
{
    const QString table = checkedTable(tableName);
    bool idOk = false;
    const int id = settingId.toInt(&idOk);
    const QString modeText = idOk ? Settings(db).text(id) : QString();
    const int mode = SettingValue::toInt(modeText);

    Rule rule;
    {
        QSqlQuery q = db.query(
            QStringLiteral("SELECT A_CodePre, A_CodeRule, A_CodeMax FROM BillInfo WHERE A_ClassName = ?"),
            {className});
        if (q.next()) {
            rule.prefix = q.value(0).toString();
            rule.dateRule = q.value(1).toString();
            rule.widthTemplate = q.value(2).toString();
        }
    }

    Candidate c;
    c.stem = rule.prefix + (blank ? blankDatePart(rule, today) : datePart(rule, today));
    const int n = int(rule.widthTemplate.size());
    c.mask = rule.widthTemplate.left(n - 1) + QLatin1Char('0');

    Scope scope;
    scope.table = table;
    scope.noteClass = className == QLatin1String("A");
    scope.datedNotes = scope.noteClass && (blank || !datePart(rule, today).isEmpty());
    scope.mode = mode;
    scope.prefix = rule.prefix;
    scope.today = today;

    if (scope.noteClass && (n < 3 || n > 7))
        throw DbError(QStringLiteral("单据编号规则的编号位数“%1”无效").arg(rule.widthTemplate));
    if (scope.datedNotes && mode != 1 && mode != 2 && mode != 3)
        return c; // no statement: the sequence is 1

    std::optional<qint64> max;
    try {
        max = highestOfWidth(db, scope, n, false);
    } catch (const DbError&) {
        max.reset(); // a failure while reading the maximum restarts at 1
    }
    if (!max || *max == -1)
        return c;
    c.sequence = *max + 1;

    // A sequence that outgrew its width no longer shows in the last n
    // characters: follow it in the wider widths so it is not handed out again.
    for (int width = n; width < kMaxWidth && c.sequence - 1 == allNines(width); ++width) {
        const std::optional<qint64> wider = highestOfWidth(db, scope, width + 1, true);
        if (!wider)
            break;
        c.sequence = *wider + 1;
    }
    return c;
}

} // namespace

BillFlags ReadBillFlags(Database& db, const QString& className)
{
    BillFlags flags;
    QSqlQuery q = db.query(QStringLiteral("SELECT A_AutoCode, A_AllowEdit FROM BillInfo WHERE A_ClassName = ?"),
                           {className});
    if (q.next()) {
        flags.autoCode = q.value(0).toInt() != 0;
        flags.allowEdit = q.value(1).toInt() != 0;
    }
    return flags;
}

QString numberedTableOf(const QString& className)
{
    if (className == QLatin1String("A"))
        return QStringLiteral("xsfh");
    if (className == QLatin1String("B"))
        return QStringLiteral("ItemCode");
    if (className == QLatin1String("C"))
        return QStringLiteral("Client");
    return {};
}

QString NextBillCode(Database& db, const QString& settingId, const QString& className, const QString& tableName,
                     const QDate& today)
{
    return nextCandidate(db, settingId, className, tableName, today).code();
}

namespace {

// Seats numbering notes take turns until their transaction ends; on SQLite
// the write transaction already does that.
void holdNumbering(Database& db, const QString& className)
{
    if (db.dialect().isPostgres())
        db.query(QStringLiteral("SELECT A_ID FROM BillInfo WHERE A_ClassName = ? FOR UPDATE"), {className});
}

bool codeInUse(Database& db, const QString& code)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM Xsfh WHERE code = ?"), {code}).isValid()
           || db.scalar(QStringLiteral("SELECT 1 FROM ReservedCode WHERE code = ?"), {code}).isValid();
}

} // namespace

namespace {

// The next `count` numbers for blank forms; each is reserved when asked.
QStringList BlankNoteCodes(Database& db, int count, const QDateTime& now, const QString* reservingUser)
{
    QStringList codes;
    if (count <= 0)
        return codes;
    Transaction transaction(db);
    if (reservingUser)
        holdNumbering(db, QStringLiteral("A"));
    Candidate c = nextCandidate(db, NumberingRestartSetting(), QStringLiteral("A"), QStringLiteral("xsfh"), now.date(),
                                true);
    const QVariant made = db.dialect().toDb(now);
    // The sequence read from the highest number may still meet a number in
    // use (a restarted sequence, a number typed by hand): that one is passed.
    while (codes.size() < count) {
        const QString code = c.code();
        ++c.sequence;
        if (codeInUse(db, code))
            continue;
        if (reservingUser)
            db.exec(QStringLiteral("INSERT INTO ReservedCode (code, makedate, username) VALUES (?, ?, ?)"),
                    {code, made, *reservingUser});
        codes << code;
    }
    transaction.commit();
    return codes;
}

} // namespace

QStringList ReserveBlankNoteCodes(Database& db, int count, const QString& userName, const QDateTime& now)
{
    return BlankNoteCodes(db, count, now, &userName);
}

QStringList PeekBlankNoteCodes(Database& db, int count, const QDateTime& now)
{
    return BlankNoteCodes(db, count, now, nullptr);
}

void ReleaseReservedCode(Database& db, const QString& code)
{
    db.exec(QStringLiteral("DELETE FROM ReservedCode WHERE code = ?"), {code});
}

QString InsertWithNextCode(Database& db, const QString& className, const QString& tableName,
                           const std::function<void(const QString& code)>& insert, const QDate& today)
{
    Transaction outer(db);
    // Seats saving the same class take turns until their saves commit, as the
    // write transaction does on SQLite; otherwise a fast seat could take each
    // number just before a slower one tries it, again and again.
    holdNumbering(db, className);
    qint64 floor = 0; // after a clash, never offer that number again
    for (int attempt = 0;; ++attempt) {
        Candidate c = nextCandidate(db, NumberingRestartSetting(), className, tableName, today);
        c.sequence = std::max(c.sequence, floor);
        const QString code = c.code();
        try {
            Transaction step(db);
            insert(code);
            step.commit();
            outer.commit();
            return code;
        } catch (const DbError& e) {
            if (!e.isUniqueViolation() || attempt >= 200)
                throw;
            floor = c.sequence + 1;
        }
    }
}

BillCodeSequence::BillCodeSequence(Database& db, const QString& className, const QDate& today)
    : m_db(db), m_className(className), m_today(today)
{
}

QString BillCodeSequence::next()
{
    if (m_sequence == 0) {
        if (m_db.dialect().isPostgres())
            m_db.query(QStringLiteral("SELECT A_ID FROM BillInfo WHERE A_ClassName = ? FOR UPDATE"), {m_className});
        const Candidate c =
            nextCandidate(m_db, NumberingRestartSetting(), m_className, numberedTableOf(m_className), m_today);
        m_stem = c.stem;
        m_mask = c.mask;
        m_sequence = c.sequence;
    } else {
        ++m_sequence;
    }
    return Candidate{m_stem, m_sequence, m_mask}.code();
}

} // namespace qm
