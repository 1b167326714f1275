/*
 * Tests the note-list query and its totals against a real database. The fixture writes header rows
 * into xsfh and detail lines into xsfh_content. It then runs the SQL that BuildNoteListStatement
 * builds and collects the note codes in the order the rows come back, so each expectation checks
 * order as well as membership. The cases cover substring text matching without regard to case,
 * wildcards and quotes taken literally, line conditions that must hold on one line, one row per
 * note, the status boxes and void notes, the first-list filter from settings, date pairs that
 * cover whole days, and totals that must agree with the listed rows.
 */
#include "notes/NoteListQuery.h"

#include "store/Database.h"
#include "store/SessionSettings.h"
#include "store/Settings.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QSqlQuery>
#include <functional>

namespace qm {
namespace {

// Fields are in brace-initialisation order, so the tests fill them positionally and write {} for
// fields they skip. Invalid dates are replaced in add().
struct NoteRow {
    QString code;
    QString clientcode;
    QString clientname;
    QString tel;
    QString address;
    QString contactman;
    QString handman;
    QString username;
    QDateTime orderdate;
    QDateTime makedate;
    // The tests set -1 to mark a note printed (dy), signed back (sh), paid (sk) or void (zf), and
    // leave 0 otherwise.
    int dy = 0, sh = 0, sk = 0, zf = 0;
    double total = 0;
};

class NoteListQueryTest : public test::EngineTest {
protected:
    // Inserts one header row. A missing order date becomes midnight of a fixed day and a missing
    // make date becomes nine o'clock that day, so every row has both dates. The money columns are
    // derived from total so the totals test can predict their sums: total 100 gives cbtotal 50,
    // lrtotal 50, fYHMoney 1, fYSMoney 99, fYFMoney 2 and fWSMoney 97.
    void add(const NoteRow& n)
    {
        const Dialect& d = db->dialect();
        db->exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, tel, address, contactman, handman, "
                                "username, orderdate, makedate, dy, sh, sk, zf, Total, cbtotal, lrtotal, fYHMoney, "
                                "fYSMoney, fYFMoney, fWSMoney) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?)"),
                 {n.code, n.clientcode, n.clientname, n.tel, n.address, n.contactman, n.handman, n.username,
                  d.toDb(n.orderdate.isValid() ? n.orderdate : QDateTime(QDate(2026, 12, 5), QTime(0, 0))),
                  d.toDb(n.makedate.isValid() ? n.makedate : QDateTime(QDate(2026, 12, 5), QTime(9, 0))), n.dy, n.sh,
                  n.sk, n.zf, n.total, n.total / 2, n.total / 2, 1.0, n.total - 1, 2.0, n.total - 3});
    }
    // Adds one detail line that belongs to the note whose code is mainform. The defaults give
    // every line the same name, spec and colour unless a test passes others.
    void line(const QString& mainform, const QString& itemcode, const QString& itemname = QStringLiteral("螺丝"),
              const QString& spec = QStringLiteral("M6"), const QString& color = QStringLiteral("黑"))
    {
        db->exec(QStringLiteral("INSERT INTO xsfh_content (mainform, itemcode, itemname, spec, color) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {mainform, itemcode, itemname, spec, color});
    }
    // The statement carries its own bound params, so typed text never reaches the SQL string. The
    // codes come back in the order the query returns them.
    QStringList codes(const NoteListConditions& c)
    {
        const NoteListStatement s = BuildNoteListStatement(db->dialect(), c);
        QSqlQuery q = db->query(s.sql(), s.params);
        QStringList result;
        while (q.next())
            result << q.value(QStringLiteral("code")).toString();
        return result;
    }
    // Three ordinary notes, entered in the order N3, N1, N2.
    void threeNotes()
    {
        // The notes differ in every header text field. N2's client code is lower case, and 甲 owns
        // both N3 and N2.
        add({QStringLiteral("N3"), QStringLiteral("KH003"), QStringLiteral("东方贸易"), QStringLiteral("0571-333"),
             QStringLiteral("杭州文三路"), QStringLiteral("王五"), QStringLiteral("小张"), QStringLiteral("甲")});
        add({QStringLiteral("N1"), QStringLiteral("KH001"), QStringLiteral("南方五金"), QStringLiteral("0571-111"),
             QStringLiteral("宁波中山路"), QStringLiteral("张三"), QStringLiteral("小李"), QStringLiteral("乙")});
        add({QStringLiteral("N2"), QStringLiteral("kh002"), QStringLiteral("北方建材"), QStringLiteral("0572-222"),
             QStringLiteral("湖州人民路"), QStringLiteral("李四"), QStringLiteral("老王"), QStringLiteral("甲")});
        // N3 has no lines, N1 has one, and N2 has two whose spec and colour differ line by line.
        line(QStringLiteral("N1"), QStringLiteral("P-01"), QStringLiteral("螺丝"), QStringLiteral("M6"),
             QStringLiteral("黑"));
        line(QStringLiteral("N2"), QStringLiteral("P-02"), QStringLiteral("螺母"), QStringLiteral("M8"),
             QStringLiteral("白"));
        line(QStringLiteral("N2"), QStringLiteral("P-03"), QStringLiteral("垫片"), QStringLiteral("M6"),
             QStringLiteral("红"));
    }
};

// N0 is void and must be left out. The rest come back in insertion order (N3, N1, N2), not sorted
// by code.
TEST_P(NoteListQueryTest, NoConditionListsEveryNonVoidNoteInEntryOrder)
{
    threeNotes();
    // The fourteenth positional field is zf, so only the void flag is set.
    add({QStringLiteral("N0"), {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, /*zf*/ -1});
    EXPECT_EQ(codes({}), (QStringList{QStringLiteral("N3"), QStringLiteral("N1"), QStringLiteral("N2")}));
}

TEST_P(NoteListQueryTest, EachTextConditionMatchesAnywhereAndWithoutCase)
{
    threeNotes();
    using Set = std::function<void(NoteListConditions&)>;
    // Each case fills a fresh NoteListConditions through its setter, so no condition carries over
    // from the case before.
    const struct {
        const char* what;
        Set set;
        QStringList expected;
    } cases[] = {
        {"code", [](auto& c) { c.code = QStringLiteral("n1"); }, {QStringLiteral("N1")}},
        {"client code", [](auto& c) { c.clientCode = QStringLiteral("KH00"); },
         {QStringLiteral("N3"), QStringLiteral("N1"), QStringLiteral("N2")}},
        {"client code without case", [](auto& c) { c.clientCode = QStringLiteral("KH002"); }, {QStringLiteral("N2")}},
        {"client name", [](auto& c) { c.clientName = QStringLiteral("五金"); }, {QStringLiteral("N1")}},
        {"tel", [](auto& c) { c.tel = QStringLiteral("0571"); }, {QStringLiteral("N3"), QStringLiteral("N1")}},
        {"address", [](auto& c) { c.address = QStringLiteral("人民"); }, {QStringLiteral("N2")}},
        {"contact", [](auto& c) { c.contactMan = QStringLiteral("王"); }, {QStringLiteral("N3")}},
        {"salesman", [](auto& c) { c.handMan = QStringLiteral("王"); }, {QStringLiteral("N2")}},
        {"item code", [](auto& c) { c.itemCode = QStringLiteral("p-0"); }, {QStringLiteral("N1"), QStringLiteral("N2")}},
        {"item name", [](auto& c) { c.itemName = QStringLiteral("垫"); }, {QStringLiteral("N2")}},
        {"spec", [](auto& c) { c.spec = QStringLiteral("M6"); }, {QStringLiteral("N1"), QStringLiteral("N2")}},
        {"color", [](auto& c) { c.color = QStringLiteral("黑"); }, {QStringLiteral("N1")}},
        // Line conditions hold on one line together: N2 has M6 and 白, but not on one line.
        {"spec and color on one line", [](auto& c) { c.spec = QStringLiteral("M6"); c.color = QStringLiteral("白"); },
         {}},
        {"spec and color", [](auto& c) { c.spec = QStringLiteral("M8"); c.color = QStringLiteral("白"); },
         {QStringLiteral("N2")}},
        {"header and line", [](auto& c) { c.clientName = QStringLiteral("北方"); c.itemCode = QStringLiteral("P-01"); },
         {}},
        {"owner", [](auto& c) { c.ownerName = QStringLiteral("甲"); }, {QStringLiteral("N3"), QStringLiteral("N2")}},
    };
    // The case name is streamed into the failure message so a failing row can be identified.
    for (const auto& c : cases) {
        NoteListConditions conditions;
        c.set(conditions);
        EXPECT_EQ(codes(conditions), c.expected) << c.what;
    }
}

// Each code holds one SQL-special character: %, _, backslash or a quote. Typing that character
// must match only the note that contains it literally. The "ab" case shows that matching still
// ignores case after escaping.
TEST_P(NoteListQueryTest, WildcardsAndQuotesAreMatchedLiterally)
{
    // Only the code is given, so the text fields are empty and both dates take the defaults from
    // add().
    for (const char* code : {"A%1", "AB1", "A_1", "A\\1", "O'N"})
        add({QString::fromLatin1(code)});
    const struct {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"%", {QStringLiteral("A%1")}},
        {"_", {QStringLiteral("A_1")}},
        {"A_", {QStringLiteral("A_1")}},
        {"\\", {QStringLiteral("A\\1")}},
        {"'", {QStringLiteral("O'N")}},
        {"ab", {QStringLiteral("AB1")}},
    };
    for (const auto& c : cases) {
        NoteListConditions conditions;
        conditions.code = QString::fromLatin1(c.typed);
        EXPECT_EQ(codes(conditions), c.expected) << c.typed;
    }
    NoteListConditions onLines;
    // X% must match the line X%Y but not XZY, so line conditions escape wildcards the same way
    // header conditions do.
    line(QStringLiteral("AB1"), QStringLiteral("X%Y"));
    line(QStringLiteral("A_1"), QStringLiteral("XZY"));
    onLines.itemCode = QStringLiteral("X%");
    EXPECT_EQ(codes(onLines), QStringList{QStringLiteral("AB1")});
}

// M1 has four matching lines, yet it must appear once in the list and count once in the totals,
// giving 2 notes rather than 5.
TEST_P(NoteListQueryTest, AProductConditionListsANoteOnce)
{
    add({QStringLiteral("M1")});
    add({QStringLiteral("M2")});
    for (int i = 0; i < 4; ++i)
        line(QStringLiteral("M1"), QStringLiteral("P-9"));
    line(QStringLiteral("M2"), QStringLiteral("P-9"));
    NoteListConditions c;
    c.itemCode = QStringLiteral("P-9");
    EXPECT_EQ(codes(c), (QStringList{QStringLiteral("M1"), QStringLiteral("M2")}));
    EXPECT_EQ(QueryNoteListTotals(*db, c).notes, 2);
}

// The paid row also has dy and sh set, so it appears under the printed box, the signed box and the
// paid box. Without any box ticked, every note except the void one is listed. With the void box
// ticked, only void notes are listed, even when printed is also ticked.
TEST_P(NoteListQueryTest, StatusBoxesAndVoidNotes)
{
    add({QStringLiteral("plain")});
    add({QStringLiteral("printed"), {}, {}, {}, {}, {}, {}, {}, {}, {}, -1, 0, 0, 0});
    add({QStringLiteral("signed"), {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, -1, 0, 0});
    add({QStringLiteral("paid"), {}, {}, {}, {}, {}, {}, {}, {}, {}, -1, -1, -1, 0});
    add({QStringLiteral("void"), {}, {}, {}, {}, {}, {}, {}, {}, {}, -1, 0, 0, -1});
    const struct {
        bool printed, signedBack, paid, voided;
        QStringList expected;
    } cases[] = {
        {false, false, false, false,
         {QStringLiteral("plain"), QStringLiteral("printed"), QStringLiteral("signed"), QStringLiteral("paid")}},
        {true, false, false, false, {QStringLiteral("printed"), QStringLiteral("paid")}},
        {false, true, false, false, {QStringLiteral("signed"), QStringLiteral("paid")}},
        {false, false, true, false, {QStringLiteral("paid")}},
        {false, false, false, true, {QStringLiteral("void")}},
        {true, false, false, true, {QStringLiteral("void")}},
    };
    for (const auto& c : cases) {
        NoteListConditions conditions;
        conditions.printed = c.printed;
        conditions.signedBack = c.signedBack;
        conditions.paid = c.paid;
        conditions.voided = c.voided;
        EXPECT_EQ(codes(conditions), c.expected) << c.printed << c.signedBack << c.paid << c.voided;
    }
}

// From the expected lists, "Y" on 1083 drops the paid note, on 1084 the signed note and on 1085
// the printed note. All three set to "Y" leaves only plain.
TEST_P(NoteListQueryTest, FirstListFilterFromTheSettings)
{
    add({QStringLiteral("plain")});
    add({QStringLiteral("printed"), {}, {}, {}, {}, {}, {}, {}, {}, {}, -1, 0, 0, 0});
    add({QStringLiteral("signed"), {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, -1, 0, 0});
    add({QStringLiteral("paid"), {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, -1, 0});
    Settings settings(*db);
    const struct {
        const char *s1083, *s1084, *s1085;
        QStringList expected;
    } cases[] = {
        {"N", "N", "N", {QStringLiteral("plain"), QStringLiteral("printed"), QStringLiteral("signed"), QStringLiteral("paid")}},
        {"Y", "N", "N", {QStringLiteral("plain"), QStringLiteral("printed"), QStringLiteral("signed")}},
        {"N", "Y", "N", {QStringLiteral("plain"), QStringLiteral("printed"), QStringLiteral("paid")}},
        {"N", "N", "Y", {QStringLiteral("plain"), QStringLiteral("signed"), QStringLiteral("paid")}},
        {"Y", "Y", "Y", {QStringLiteral("plain")}},
    };
    for (const auto& c : cases) {
        // All three values are written in every case, so the previous case's values never leak
        // into the next.
        settings.setMany({{1083, QString::fromLatin1(c.s1083)}, {1084, QString::fromLatin1(c.s1084)},
                          {1085, QString::fromLatin1(c.s1085)}});
        // A new session is loaded after each write so that it sees the values just stored.
        SessionSettings session;
        session.load(settings);
        NoteListConditions conditions;
        conditions.setFirstListFilter(NoteListSettings::fromSession(session));
        EXPECT_EQ(codes(conditions), c.expected) << c.s1083 << c.s1084 << c.s1085;
        // Clearing the filter must bring back all four notes with the same conditions object.
        conditions.clearFirstListFilter();
        EXPECT_EQ(codes(conditions).size(), 4);
    }
}

// Date bounds are whole days. An order time of 23:59 on the last day still matches, and midnight
// of the following day does not. With order days 5 to 6, D5 and D6 match while D4 and D7 fall
// outside.
TEST_P(NoteListQueryTest, DatePairsCoverWholeDays)
{
    auto at = [](int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 12, day), QTime(hour, minute)); };
    add({QStringLiteral("D4"), {}, {}, {}, {}, {}, {}, {}, at(4, 0), at(4, 23, 59)});
    add({QStringLiteral("D5"), {}, {}, {}, {}, {}, {}, {}, at(5, 0), at(5, 0)});
    add({QStringLiteral("D6"), {}, {}, {}, {}, {}, {}, {}, at(6, 23, 59), at(7, 0)});
    add({QStringLiteral("D7"), {}, {}, {}, {}, {}, {}, {}, at(7, 0), at(8, 10)});

    NoteListConditions c;
    c.orderPeriod = NotePeriod::ThisMonth;
    c.orderFrom = QDate(2026, 12, 5);
    c.orderTo = QDate(2026, 12, 6);
    EXPECT_EQ(codes(c), (QStringList{QStringLiteral("D5"), QStringLiteral("D6")}));

    // The dates of a pair whose period is "全  部" are not a condition.
    c.orderPeriod = NotePeriod::All;
    // Makes on day 4 only: D4, made at 23:59, matches. D5, made at midnight of day 5, does not.
    c.makePeriod = NotePeriod::Today;
    c.makeFrom = c.makeTo = QDate(2026, 12, 4);
    EXPECT_EQ(codes(c), QStringList{QStringLiteral("D4")});
    // Widening to day 7 adds D5 and D6, whose make time is midnight of day 7. D7, made on day 8,
    // stays out.
    c.makeTo = QDate(2026, 12, 7);
    EXPECT_EQ(codes(c), (QStringList{QStringLiteral("D4"), QStringLiteral("D5"), QStringLiteral("D6")}));

    c.setPeriods(NotePeriod::LastWeek, QDate(2026, 12, 13)); // 30 Nov … 6 Dec on both dates
    // Both dates must fall in the week. D6 is made on day 7, so only D4 and D5 remain.
    EXPECT_EQ(codes(c), (QStringList{QStringLiteral("D4"), QStringLiteral("D5")}));
    // Setting All on both pairs removes every date condition, so all four notes return.
    c.setPeriods(NotePeriod::All);
    EXPECT_EQ(codes(c).size(), 4);
}

// Periods and line conditions together: the rows (read note by note in sid
// order on SQLite, a period kept apart on PostgreSQL) and the footers (one
// pass over the lines) are built differently, and must agree.
TEST_P(NoteListQueryTest, PeriodsWithLineConditionsListTheSameNotesAsTheirTotals)
{
    // Every note has total 10, so each case's expected footer total is 10 times the number of
    // listed notes.
    auto at = [](int month, int day) { return QDateTime(QDate(2026, month, day), QTime(10, 0)); };
    // Entered out of date order, so sid order and date order differ.
    const struct {
        const char* code;
        QDateTime ordered;
        QDateTime made;
        QStringList items;
    } notes[] = {
        {"P1", at(12, 3), at(12, 3), {"CP0001", "CP0002"}},
        {"P2", at(11, 20), at(12, 4), {"CP0002"}},
        {"P3", at(12, 5), at(11, 28), {"CP0001", "CP0001", "cp0001"}},
        {"P4", at(12, 6), at(12, 6), {}},
        {"P5", at(10, 1), at(10, 1), {"CP0001"}},
        {"P6", at(12, 7), at(12, 7), {"CP0003"}},
    };
    for (const auto& n : notes) {
        add({QString::fromLatin1(n.code), {}, {}, {}, {}, {}, {}, {}, n.ordered, n.made, 0, 0, 0, 0, 10});
        for (const QString& item : n.items)
            line(QString::fromLatin1(n.code), item);
    }
    const QDate dec1(2026, 12, 1), dec31(2026, 12, 31);
    using Set = std::function<void(NoteListConditions&)>;
    const struct {
        const char* what;
        Set set;
        QStringList expected;
    } cases[] = {
        {"order date", [&](auto& c) { c.orderPeriod = NotePeriod::ThisMonth; c.orderFrom = dec1; c.orderTo = dec31; },
         {"P1", "P3", "P4", "P6"}},
        {"order date and product",
         [&](auto& c) {
             c.orderPeriod = NotePeriod::ThisMonth;
             c.orderFrom = dec1;
             c.orderTo = dec31;
             // The lower-case code matches the lines of P1 and P3. P3 has three matching lines but
             // is listed once.
             c.itemCode = QStringLiteral("cp0001");
         },
         {"P1", "P3"}},
        {"make date and product",
         [&](auto& c) {
             c.makePeriod = NotePeriod::ThisMonth;
             c.makeFrom = dec1;
             c.makeTo = dec31;
             // P3 was made in the previous month and P4 and P6 lack a 0002 line, leaving P1 and
             // P2.
             c.itemCode = QStringLiteral("0002");
         },
         {"P1", "P2"}},
        {"both dates and product",
         [&](auto& c) {
             // Both dates must fall in the reference day's month. P2 and P3 each miss on one date,
             // and P4 has no lines, so only P1 and P6 remain.
             c.setPeriods(NotePeriod::ThisMonth, QDate(2026, 12, 13));
             c.itemCode = QStringLiteral("CP000");
         },
         {"P1", "P6"}},
        {"both dates, product and header",
         [&](auto& c) {
             // Every line carries the default item name and every code contains "p" without regard
             // to case. Only P4, which has no lines, drops out.
             c.setPeriods(NotePeriod::ThisYear, QDate(2026, 12, 13));
             c.itemName = QStringLiteral("螺丝");
             c.code = QStringLiteral("p");
         },
         {"P1", "P2", "P3", "P5", "P6"}},
        {"product, no period", [&](auto& c) { c.itemCode = QStringLiteral("0001"); }, {"P1", "P3", "P5"}},
        {"a day without notes and product",
         [&](auto& c) {
             // No note is dated on the reference day, so the list and the totals are both empty.
             c.setPeriods(NotePeriod::Today, QDate(2026, 12, 13));
             c.itemCode = QStringLiteral("0001");
         },
         {}},
    };
    for (const auto& c : cases) {
        NoteListConditions conditions;
        c.set(conditions);
        EXPECT_EQ(codes(conditions), c.expected) << c.what;
        // The footer query must count and sum exactly the listed notes: the same count, and 10 per
        // note.
        EXPECT_EQ(QueryNoteListTotals(*db, conditions).notes, c.expected.size()) << c.what;
        EXPECT_EQ(QueryNoteListTotals(*db, conditions).total, 10.0 * c.expected.size()) << c.what;
    }
}

// T4 belongs to client K1 but is void, so the sums cover only T1 and T2. For example, fYSMoney is
// (100 − 1) + (50.5 − 1) = 148.5 and fWSMoney is 97 + 47.5 = 144.5.
TEST_P(NoteListQueryTest, TotalsAreComputedOverTheSameNotes)
{
    add({QStringLiteral("T1"), QStringLiteral("K1"), {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, 100});
    add({QStringLiteral("T2"), QStringLiteral("K1"), {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, 50.5});
    add({QStringLiteral("T3"), QStringLiteral("K2"), {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, 7});
    add({QStringLiteral("T4"), QStringLiteral("K1"), {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, -1, 1000});
    NoteListConditions c;
    c.clientCode = QStringLiteral("K1");
    const NoteListTotals t = QueryNoteListTotals(*db, c);
    EXPECT_EQ(t.notes, 2);
    EXPECT_DOUBLE_EQ(t.total, 150.5);
    // sumOf finds a column by name without regard to case: both "total" and "FWSMONEY" resolve
    // here.
    EXPECT_DOUBLE_EQ(t.sumOf(QStringLiteral("total")), 150.5);
    EXPECT_DOUBLE_EQ(t.cbtotal, 75.25);
    EXPECT_DOUBLE_EQ(t.lrtotal, 75.25);
    EXPECT_DOUBLE_EQ(t.fYHMoney, 2);
    EXPECT_DOUBLE_EQ(t.fYSMoney, 148.5);
    EXPECT_DOUBLE_EQ(t.fYFMoney, 4);
    EXPECT_DOUBLE_EQ(t.sumOf(QStringLiteral("FWSMONEY")), 144.5);

    // With no matching note, the count and total come back as zero.
    c.clientCode = QStringLiteral("nobody");
    const NoteListTotals none = QueryNoteListTotals(*db, c);
    EXPECT_EQ(none.notes, 0);
    EXPECT_EQ(none.total, 0);
}

// Instantiates the parameterized suite; each TEST_P above runs only through this instantiation,
// once for each engine.
QM_ON_BOTH_ENGINES(NoteListQueryTest);

} // namespace
} // namespace qm
