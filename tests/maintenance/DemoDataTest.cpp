/*
 * Checks the demo sales data that DemoData::generate writes into a fresh main database, and the
 * day plan it is built from. The engine tests run generate with a fixed today and then query Xsfh,
 * Xsfh_Content, tQuotation, Client and ItemCode. They check that every note code has the right
 * shape and numbering, that totals add up, that marks and their dates agree, that prices match
 * quotations and that codes cross-reference. A second database run with the same options must give
 * the same notes. The DemoDataPlan test calls planDays alone, with no database, to check how far
 * back the plan reaches and the monthly ceiling.
 */
#include "maintenance/DemoData.h"

#include "core/PinyinInitials.h"
#include "store/Dialect.h"
#include "store/Schema.h"
#include "store/SchemaManager.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <map>

namespace qm {
namespace {

// Uses the engine parameter and database from test::EngineTest. DemoDataTest adds nothing of its
// own.
class DemoDataTest : public test::EngineTest {};

// A fixed today keeps code dates, the span of months and the dates of the marks repeatable from
// run to run.
const QDate kToday(2026, 3, 18);

TEST_P(DemoDataTest, GeneratesConsistentNotesWithEveryMark)
{
    EXPECT_TRUE(DemoData::isEmpty(*db));
    DemoDataOptions options;
    options.notes = 400;
    options.today = kToday;
    int lastDone = -1;
    // Every call must report the requested total. The last done value must reach it, so progress
    // ends complete.
    options.progress = [&](int done, int total) {
        EXPECT_EQ(total, 400);
        lastDone = done;
    };
    DemoData::generate(*db, options);
    EXPECT_FALSE(DemoData::isEmpty(*db));
    EXPECT_EQ(lastDone, 400);

    // Codes in the shape of the shipped rule, dated by makedate, numbered
    // 0001, 0002, … within each month in the order of makedate.
    const QRegularExpression shape(QStringLiteral("^XSD-(\\d{8})-(\\d{4})$"));
    // Key is the yyyyMM part of the code. For "XSD-20260318-0007", mid(4, 6) skips "XSD-" and
    // gives "202603".
    std::map<QString, std::vector<int>> sequences; // month → sequences in makedate order
    QSet<QString> codes;
    QDateTime previous;
    QSqlQuery notes = db->query(QStringLiteral(
        "SELECT code, makedate, orderdate, Total, fYHMoney, fYSMoney, fYFMoney, fWSMoney, dy, sh, sk, zf, "
        "dyrq, shrq, skrq, zfrq FROM Xsfh ORDER BY sid"));
    int rows = 0;
    std::map<int, int> marks; // column → notes with it set
    while (notes.next()) {
        ++rows;
        const QString code = notes.value(0).toString();
        const QDateTime made = Dialect::toDateTime(notes.value(1));
        const QDate ordered = Dialect::toDateTime(notes.value(2)).date();
        const auto match = shape.match(code);
        ASSERT_TRUE(match.hasMatch()) << code.toStdString();
        EXPECT_FALSE(codes.contains(code)) << code.toStdString();
        codes.insert(code);
        EXPECT_EQ(match.captured(1), made.toString(QStringLiteral("yyyyMMdd")));
        EXPECT_LE(made.date(), kToday);
        // The order date is the make date or the day after.
        EXPECT_TRUE(ordered == made.date() || ordered == made.date().addDays(1)) << code.toStdString();
        // Rows come in sid order, and make dates never go down along it. That is why the per-month
        // numbers collected below can be checked against makedate order.
        EXPECT_TRUE(!previous.isValid() || previous <= made) << "notes are inserted in order";
        previous = made;
        sequences[code.mid(4, 6)].push_back(match.captured(2).toInt());

        const double total = notes.value(3).toDouble(), discount = notes.value(4).toDouble();
        const double receivable = notes.value(5).toDouble(), received = notes.value(6).toDouble();
        EXPECT_NEAR(receivable, total - discount, 5e-5) << code.toStdString();
        EXPECT_NEAR(notes.value(7).toDouble(), receivable - received, 5e-5) << code.toStdString();
        // The note counts as paid when sk holds -1. Received then equals receivable; otherwise it
        // is zero. The 5e-5 tolerance is half the fourth decimal place.
        const bool paid = notes.value(10).toInt() == -1;
        EXPECT_NEAR(received, paid ? receivable : 0.0, 5e-5) << code.toStdString();
        // Columns 8 to 11 are dy, sh, sk and zf. Each one's date is four columns further on (dyrq
        // to zfrq), and a date must be present exactly when its mark is -1.
        for (int column = 8; column <= 11; ++column) {
            const bool set = notes.value(column).toInt() == -1;
            marks[column] += set ? 1 : 0;
            // A mark carries its date, and no date is later than today.
            const QDateTime when = Dialect::toDateTime(notes.value(column + 4));
            EXPECT_EQ(set, when.isValid()) << code.toStdString() << " column " << column;
            if (set) {
                EXPECT_LE(when.date(), kToday);
            }
        }
    }
    EXPECT_EQ(rows, 400);
    EXPECT_GT(sequences.size(), 2u) << "the notes span several months";
    // Within each month the numbers must run 1, 2, 3 … with no gap or repeat. ASSERT stops at the
    // first break.
    for (const auto& [month, numbers] : sequences)
        for (size_t i = 0; i < numbers.size(); ++i)
            ASSERT_EQ(numbers[i], int(i) + 1) << "month " << month.toStdString();
    // Each mark must be set on some notes and clear on others, so generation exercises both
    // states.
    for (const auto& [column, count] : marks) {
        EXPECT_GT(count, 0) << "column " << column;
        EXPECT_LT(count, rows) << "column " << column;
    }

    // Each note's totals are the sums of its lines taken to 4 places; each
    // line's amount is quantity × price × discount to the cent.
    QSqlQuery sums = db->query(QStringLiteral(
        "SELECT h.code, h.Total, h.cbtotal, h.lrtotal, SUM(c.money), SUM(c.cb), SUM(c.lr), COUNT(*) "
        "FROM Xsfh h JOIN Xsfh_Content c ON c.mainform = h.code "
        "GROUP BY h.code, h.Total, h.cbtotal, h.lrtotal"));
    int withLines = 0;
    while (sums.next()) {
        ++withLines;
        const std::string code = sums.value(0).toString().toStdString();
        // k = 1, 2 and 3 pair Total, cbtotal and lrtotal with the sums of money, cb and lr.
        for (int k = 1; k <= 3; ++k)
            EXPECT_NEAR(sums.value(k).toDouble(), sums.value(k + 3).toDouble(), 5e-5) << code << " sum " << k;
        EXPECT_GE(sums.value(7).toInt(), 1);
        EXPECT_LE(sums.value(7).toInt(), 8);
    }
    // The join counts only notes with lines, so 400 here means every note has at least one line.
    EXPECT_EQ(withLines, 400);
    QSqlQuery lines = db->query(QStringLiteral("SELECT countt, price, zk, money, cbj, cb, lr FROM Xsfh_Content"));
    while (lines.next()) {
        const double countt = lines.value(0).toDouble(), money = lines.value(3).toDouble();
        // With countt 3, price 12.5 and zk 90, the expected money is round(3375) / 100 = 33.75. cb
        // is countt × cbj, and lr is money less cb.
        EXPECT_NEAR(money, std::round(countt * lines.value(1).toDouble() * lines.value(2).toDouble()) / 100, 1e-6);
        EXPECT_NEAR(lines.value(5).toDouble(), countt * lines.value(4).toDouble(), 1e-6);
        EXPECT_NEAR(lines.value(6).toDouble(), money - lines.value(5).toDouble(), 1e-6);
    }

    // A customer's agreed price is the price on that customer's lines.
    EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM tQuotation")).toInt(), 0);
    // Any line whose price differs from the quotation for that customer and item would be counted
    // here, so the count must be zero.
    EXPECT_EQ(db->scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM Xsfh h JOIN Xsfh_Content c ON c.mainform = h.code "
                             "JOIN tQuotation q ON q.fCCode = h.clientcode AND q.fPCode = c.itemcode "
                             "WHERE c.price <> q.fPrice"))
                  .toInt(),
              0);

    // Quick-search initials are filled from the names.
    for (const char* sql : {"SELECT name, spell FROM Client", "SELECT name, Spell FROM ItemCode"}) {
        QSqlQuery q = db->query(QString::fromLatin1(sql));
        int count = 0;
        while (q.next()) {
            ++count;
            // spell must be non-empty and equal PinyinInitials of the name, over at least 20 rows
            // in each table.
            EXPECT_FALSE(q.value(1).toString().isEmpty()) << sql;
            EXPECT_EQ(q.value(1).toString(), PinyinInitials(q.value(0).toString()));
        }
        EXPECT_GE(count, 20) << sql;
    }
}

TEST_P(DemoDataTest, FixedLineCountAndSameSeedSameData)
{
    DemoDataOptions options;
    options.notes = 30;
    options.linesPerNote = 10;
    options.today = kToday;
    DemoData::generate(*db, options);
    // With linesPerNote fixed, 30 notes give exactly 30 × 10 = 300 lines.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Xsfh_Content")).toInt(), 300);

    // The note indexes are all there again after the bulk load.
    const QString indexNamed = GetParam() == Engine::PostgreSQL
        ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE lower(indexname) = lower(?)")
        : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(?)");
    for (const TableDef& table : mainTables())
        for (const IndexDef& index : table.indexes)
            EXPECT_EQ(db->scalar(indexNamed, {QString::fromLatin1(index.name)}).toInt(), 1) << index.name;

    // The same options on a second database give the same notes.
    test::ScratchDatabase other(GetParam());
    auto second = other.connect();
    // The second database needs the main schema before generate can fill it.
    SchemaManager::ensure(*second, SchemaManager::Kind::Main);
    DemoData::generate(*second, options);
    const QString digest = QStringLiteral("SELECT code, clientcode, Total FROM Xsfh ORDER BY sid");
    QSqlQuery a = db->query(digest), b = second->query(digest);
    // a drives the loop and b must keep pace. The final check that b has no more rows makes the
    // two row counts equal as well as the values.
    while (a.next()) {
        ASSERT_TRUE(b.next());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a.value(k).toString(), b.value(k).toString());
    }
    EXPECT_FALSE(b.next());
}

// A large catalogue: the seeds first, then variants with codes of one width,
// every code its own, and notes and quotations only over listed records.
TEST_P(DemoDataTest, ALargerCatalogueKeepsTheSeedsAndNumbersEveryRecord)
{
    DemoDataOptions options;
    options.notes = 40;
    options.products = 12345;
    options.customers = 101;
    options.today = kToday;
    DemoData::generate(*db, options);
    struct Case {
        const char* table;
        int rows;
        const char* first;
        const char* last;
        const char* firstName;
    };
    for (const Case& c : {Case{"ItemCode", 12345, "CP00001", "CP12345", "外六角螺栓"},
                          Case{"Client", 101, "KH0001", "KH0101", "广州市天河区联达五金经营部"}}) {
        const QString table = QString::fromLatin1(c.table);
        // The count of distinct codes must equal the requested count, so no two records share a
        // code.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(DISTINCT code) FROM %1").arg(table)).toInt(), c.rows) << c.table;
        // MIN and MAX work as first and last only because the codes have one width. CP12345 has
        // five digits and KH0101 four, with zero padding throughout.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT MIN(code) FROM %1").arg(table)).toString(), c.first);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT MAX(code) FROM %1").arg(table)).toString(), c.last);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM %1 WHERE code = ?").arg(table), {c.first}).toString(),
                  QString::fromUtf8(c.firstName));
    }
    // Lines and quotations may refer only to codes present in ItemCode and Client.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh_Content WHERE itemcode NOT IN (SELECT code FROM ItemCode)").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM tQuotation WHERE fCCode NOT IN (SELECT code FROM Client) "
                         "OR fPCode NOT IN (SELECT code FROM ItemCode)").toInt(), 0);
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM tQuotation").toInt(), 0);
}

QM_ON_BOTH_ENGINES(DemoDataTest);

// The period and the monthly ceiling, without touching a database.
TEST(DemoDataPlan, SpansTheDaysAndKeepsEveryMonthNumberable)
{
    // minDays and maxDays give a range so that a case can allow some slack in how far back the
    // plan reaches.
    struct Case {
        int notes;
        qint64 minDays; // days from the first planned day to today, inclusive
        qint64 maxDays;
    };
    const Case cases[] = {
        {0, 120, 120},
        {30, 120, 120},
        {100000, 400, 400},
        {300000, 1095, 1095},   // the busiest months reach the ceiling
        {1000000, 3000, 3100},  // the period reaches back until the months hold them
    };
    for (const Case& c : cases) {
        DemoDataOptions options;
        options.notes = c.notes;
        options.today = kToday;
        const std::vector<DemoDay> plan = DemoData::planDays(options);
        ASSERT_FALSE(plan.empty());
        EXPECT_EQ(plan.back().day, kToday);
        // Days are counted inclusive of both ends: a plan starting on today itself would give 0 +
        // 1 = 1.
        const qint64 days = plan.front().day.daysTo(kToday) + 1;
        EXPECT_GE(days, c.minDays) << c.notes;
        EXPECT_LE(days, c.maxDays) << c.notes;
        std::map<int, int> perMonth;
        int total = 0;
        for (size_t i = 0; i < plan.size(); ++i) {
            if (i > 0) {
                // The plan's days must follow one another with no gap and no repeat.
                EXPECT_EQ(plan[i - 1].day.addDays(1), plan[i].day);
            }
            EXPECT_GE(plan[i].notes, 0);
            // Months are keyed as year × 100 + month. A day in March 2026 adds to 202603.
            perMonth[plan[i].day.year() * 100 + plan[i].day.month()] += plan[i].notes;
            total += plan[i].notes;
        }
        // All planned notes together must equal the request. No month may exceed
        // kMaxNotesPerMonth, which is what keeps four-digit monthly numbering possible.
        EXPECT_EQ(total, c.notes);
        for (const auto& [month, count] : perMonth)
            EXPECT_LE(count, DemoData::kMaxNotesPerMonth) << c.notes << " in " << month;
    }
}

} // namespace
} // namespace qm
