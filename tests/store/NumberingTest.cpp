#include "store/BillNumbering.h"
#include "store/DbError.h"
#include "store/SchemaManager.h"
#include "store/Settings.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>

using namespace qm;

namespace {

class NumberingTest : public test::EngineTest {
protected:
    void rule(const QString& cls, const QString& prefix, const QString& dateRule, const QString& width,
              const QString& mode = "1")
    {
        db->exec("UPDATE BillInfo SET A_CodePre = ?, A_CodeRule = ?, A_CodeMax = ? WHERE A_ClassName = ?",
                 {prefix, dateRule, width, cls});
        // As stored, right or wrong: the numbering must cope with both.
        db->exec("UPDATE DataBaseInfo SET A_Value = ? WHERE ID = 1012", {mode});
    }
    void note(const QString& code, const QDate& made)
    {
        db->exec("INSERT INTO Xsfh (code, makedate) VALUES (?, ?)", {code, QDateTime(made, QTime(10, 0))});
    }
    QString next(const QString& cls, const QDate& today)
    {
        return NextBillCode(*db, "1012", cls, numberedTableOf(cls), today);
    }
};

const QDate jan3(2014, 1, 3);

TEST_P(NumberingTest, DatePartsAndWidths)
{
    struct Case {
        const char* prefix;
        const char* dateRule;
        const char* width;
        const char* expected;
    };
    const Case cases[] = {
        {"XSD", "年月日", "001", "XSD-20140103-001"},
        {"XSD", "年-月-日", "0001", "XSD-2014-01-03-0001"},
        {"XSD", "月日", "00001", "XSD-0103-00001"},
        {"XSD", "月-日", "0000001", "XSD-01-03-0000001"},
        {"XSD", "", "001", "XSD001"},
        {"XSD", "其他", "001", "XSD001"},
        // No prefix: no leading separator before the date.
        {"", "月日", "001", "0103-001"},
        {"  ", "月日", "001", "  0103-001"},
    };
    for (const Case& c : cases) {
        rule("A", QString::fromUtf8(c.prefix), QString::fromUtf8(c.dateRule), QString::fromLatin1(c.width));
        EXPECT_EQ(next("A", jan3), QString::fromUtf8(c.expected)) << c.prefix << c.dateRule << c.width;
    }
}

TEST_P(NumberingTest, DailyModeComparesTheDayOfTheMonthOnly)
{
    rule("A", "XSD", "年-月-日", "001", "3");
    note("XSD-2014-01-03-001", jan3);
    note("XSD-2014-01-03-002", jan3);
    note("XSD-2014-01-04-007", jan3.addDays(1));
    EXPECT_EQ(next("A", jan3), QStringLiteral("XSD-2014-01-03-003"));
    // On 3 February the notes of 3 January still count.
    EXPECT_EQ(next("A", QDate(2014, 2, 3)), QStringLiteral("XSD-2014-02-03-003"));
    EXPECT_EQ(next("A", QDate(2014, 2, 5)), QStringLiteral("XSD-2014-02-05-001"));
}

TEST_P(NumberingTest, MonthlyAndNeverRestartingModes)
{
    rule("A", "XSD", "年月日", "0001", "2");
    note("XSD-20140103-0004", jan3);
    note("XSD-20131231-0009", QDate(2013, 12, 31));
    EXPECT_EQ(next("A", QDate(2014, 1, 31)), QStringLiteral("XSD-20140131-0005"));
    EXPECT_EQ(next("A", QDate(2014, 2, 1)), QStringLiteral("XSD-20140201-0001")); // new month, no note yet
    EXPECT_EQ(next("A", QDate(2015, 1, 3)), QStringLiteral("XSD-20150103-0001")); // same month, other year

    // A note stamped with the bare first day of the month belongs to it.
    db->exec("INSERT INTO Xsfh (code, makedate) VALUES ('XSD-20140201-0002', ?)", {QStringLiteral("2014-02-01")});
    EXPECT_EQ(next("A", QDate(2014, 2, 28)), QStringLiteral("XSD-20140228-0003"));
    db->exec("DELETE FROM Xsfh WHERE code = 'XSD-20140201-0002'");

    Settings(*db).set(1012, "1");
    EXPECT_EQ(next("A", QDate(2014, 2, 1)), QStringLiteral("XSD-20140201-0010"));
    // Only codes with "-" right before the sequence take part.
    note("XSD99999", jan3);
    EXPECT_EQ(next("A", QDate(2014, 2, 1)), QStringLiteral("XSD-20140201-0010"));

    // A mode the numbering does not know numbers as the shipped monthly mode.
    Settings(*db).set(1012, "2");
    const QString monthly = next("A", jan3);
    db->exec("UPDATE DataBaseInfo SET A_Value = '7' WHERE ID = 1012");
    EXPECT_EQ(next("A", jan3), monthly);
}

TEST_P(NumberingTest, ProductsAndCustomersContinueTheirSequence)
{
    rule("B", "B", "", "0001", "3");
    db->exec("INSERT INTO ItemCode (code, name) VALUES ('B0007', 'a'), ('B0012', 'b')");
    EXPECT_EQ(next("B", jan3), QStringLiteral("B0013"));
    rule("C", "KH", "月日", "001");
    EXPECT_EQ(next("C", jan3), QStringLiteral("KH-0103-001"));
}

TEST_P(NumberingTest, UnreadableMaximumRestartsAtOne)
{
    rule("B", "B", "", "0001");
    db->exec("INSERT INTO ItemCode (code, name) VALUES ('B0012', 'a'), ('BOLTS', 'b')");
    EXPECT_EQ(next("B", jan3), QStringLiteral("B0001"));
}

TEST_P(NumberingTest, BadRulesAreRefused)
{
    // A mode that is no number is no reason to refuse a code any more.
    rule("A", "XSD", "年月日", "001", "x");
    EXPECT_EQ(next("A", jan3), QStringLiteral("XSD-20140103-001"));
    rule("A", "XSD", "年月日", "01", "1");
    EXPECT_THROW(next("A", jan3), DbError);
    EXPECT_THROW(NextBillCode(*db, "1012", "A", "Employee", jan3), DbError);
}

TEST_P(NumberingTest, SequenceThatOutgrewItsWidthIsFollowed)
{
    rule("A", "XSD", "月日", "001", "1");
    note("XSD-0103-998", jan3);
    note("XSD-0103-999", jan3);
    note("XSD-0103-1000", jan3);
    note("XSD-0103-1001", jan3);
    EXPECT_EQ(next("A", jan3), QStringLiteral("XSD-0103-1002"));

    rule("B", "CP", "", "001");
    db->exec("INSERT INTO ItemCode (code, name) VALUES ('CP999', 'a'), ('CP1000', 'b')");
    EXPECT_EQ(next("B", jan3), QStringLiteral("CP1001"));
}

TEST_P(NumberingTest, NotesWithoutDatePartContinueTheirSequence)
{
    rule("A", "SH", "", "0001", "2");
    note("SH0041", jan3);
    EXPECT_EQ(next("A", QDate(2014, 3, 1)), QStringLiteral("SH0042"));
}

// The highest sequence is read from an index on the code's last n
// characters (by month too for the monthly mode): codes whose tail sorts
// higher but has no "-" before it, or letters, must be passed over or counted
// just as a full read would.
TEST_P(NumberingTest, NeverRestartingSequenceOverManyCodesOfEachWidth)
{
    for (int width = 3; width <= 7; ++width) {
        SCOPED_TRACE(width);
        db->exec("DELETE FROM Xsfh");
        db->exec("DELETE FROM ItemCode");
        const QString zeros(width, QLatin1Char('0'));
        const auto seq = [width](int n) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); };
        rule("A", "XSD", "年月日", zeros, "1");
        // Older days hold the higher numbers: the newest code is not the answer.
        for (int n = 1; n <= 40; ++n)
            note(QStringLiteral("XSD-2013%1-%2").arg(n % 2 ? "1231" : "1130", seq(n * 3)), QDate(2013, 12, 1));
        note(QStringLiteral("XSD-20140103-%1").arg(seq(2)), jan3);
        // Tails that sort above every sequence but lack the "-": left out.
        note(QStringLiteral("XSD") + QString(width + 1, QLatin1Char('9')), jan3);
        note(QStringLiteral("XSD-X") + QString(width, QLatin1Char('Z')), jan3);
        EXPECT_EQ(next("A", QDate(2014, 1, 4)), QStringLiteral("XSD-20140104-") + seq(121));
        // Monthly: the month's own highest, from the index on year, month and tail.
        Settings(*db).set(1012, "2");
        EXPECT_EQ(next("A", QDate(2014, 1, 4)), QStringLiteral("XSD-20140104-") + seq(3));
        EXPECT_EQ(next("A", QDate(2013, 12, 9)), QStringLiteral("XSD-20131209-") + seq(121));
        EXPECT_EQ(next("A", QDate(2014, 12, 9)), QStringLiteral("XSD-20141209-") + seq(1));

        // Without a date part every code counts, letters included.
        rule("B", "CP", "", zeros, "1");
        for (int n = 1; n <= 40; ++n)
            db->exec("INSERT INTO ItemCode (code, name) VALUES (?, 'p')", {QStringLiteral("CP") + seq(n * 7 % 41)});
        EXPECT_EQ(next("B", jan3), QStringLiteral("CP") + seq(41));
        db->exec("INSERT INTO ItemCode (code, name) VALUES (?, 'q')", {QStringLiteral("CP") + QString(width, 'Z')});
        EXPECT_EQ(next("B", jan3), QStringLiteral("CP") + seq(1));
    }
}

TEST_P(NumberingTest, SavingStepsPastACodeAlreadyTaken)
{
    rule("A", "XSD", "月日", "001", "1");
    note("XSD-0103-001", jan3);
    note("XSD-0103-0ZZ", jan3); // makes the maximum unreadable: the generator offers 001 again
    ASSERT_EQ(next("A", jan3), QStringLiteral("XSD-0103-001"));
    int attempts = 0;
    const QString code = InsertWithNextCode(*db, "A", "xsfh", [&](const QString& c) {
        ++attempts;
        db->exec("INSERT INTO Xsfh (code, makedate) VALUES (?, ?)", {c, jan3});
    }, jan3);
    EXPECT_EQ(code, QStringLiteral("XSD-0103-002"));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 3);
}

TEST_P(NumberingTest, AFailedSaveTakesNoNumber)
{
    rule("A", "XSD", "月日", "001", "1");
    EXPECT_THROW(InsertWithNextCode(*db, "A", "xsfh", [&](const QString& c) {
        db->exec("INSERT INTO Xsfh (code, makedate) VALUES (?, ?)", {c, jan3});
        throw DbError("line refused");
    }, jan3), DbError);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 0);
    EXPECT_EQ(next("A", jan3), QStringLiteral("XSD-0103-001"));
}

// Two seats saving at once into one database: every note keeps its own
// number and its own lines.
TEST_P(NumberingTest, TwoSeatsSavingAtOnceNeverShareANumber)
{
    constexpr int perSeat = 1000;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLMARK_DB", scratch->serverSpec());
    QProcess seats[2];
    for (int i = 0; i < 2; ++i) {
        seats[i].setProcessEnvironment(env);
        seats[i].start(QM_NUMBERING_WORKER,
                       {scratch->dataFolder(), QString::number(perSeat), QStringLiteral("seat%1").arg(i + 1)});
    }
    for (QProcess& p : seats) {
        ASSERT_TRUE(p.waitForFinished(600000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 2 * perSeat);
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT code) FROM Xsfh").toInt(), 2 * perSeat);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh_Content").toInt(), 4 * perSeat);
    // Each note's lines carry its own seat: no line went to another seat's note.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh_Content c JOIN Xsfh h ON h.code = c.mainform "
                         "WHERE h.clientname = c.itemname").toInt(),
              4 * perSeat);
}

// Blank forms carry numbers of the note sequence; the numbering passes them
// until a note is saved under one.
TEST_P(NumberingTest, BlankFormsReserveTheirNumbers)
{
    const QDate today = QDate::currentDate();
    const QString stem = QStringLiteral("XS-") + today.toString("MMdd") + QLatin1Char('-');
    rule("A", "XS", "月日", "001", "2");
    note(stem + "001", today);
    note(stem + "002", today);
    const QStringList blanks = ReserveBlankNoteCodes(*db, 3, QStringLiteral("张三"));
    EXPECT_EQ(blanks, (QStringList{stem + "003", stem + "004", stem + "005"}));
    EXPECT_EQ(db->scalar("SELECT username FROM ReservedCode WHERE code = ?", {stem + "004"}).toString(),
              QStringLiteral("张三"));
    // The next note comes after the forms, saved or only proposed.
    EXPECT_EQ(next("A", today), stem + "006");
    const QString saved = InsertWithNextCode(*db, "A", "xsfh", [&](const QString& c) {
        db->exec("INSERT INTO Xsfh (code, makedate) VALUES (?, ?)", {c, QDateTime::currentDateTime()});
    });
    EXPECT_EQ(saved, stem + "006");
    // Later forms continue after notes and forms alike.
    EXPECT_EQ(ReserveBlankNoteCodes(*db, 1, "张三"), QStringList{stem + "007"});

    // A form's number used for a note is no longer reserved; the others stay.
    ReleaseReservedCode(*db, stem + "004");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM ReservedCode").toInt(), 3);
    EXPECT_FALSE(db->scalar("SELECT 1 FROM ReservedCode WHERE code = ?", {stem + "004"}).isValid());

    // A number in use outside the month's sequence (made a year ago) is passed.
    note(stem + "009", today.addYears(-1));
    EXPECT_EQ(ReserveBlankNoteCodes(*db, 2, "张三"), (QStringList{stem + "008", stem + "010"}));
}

TEST_P(NumberingTest, BlankFormsWriteADatePartForEveryRule)
{
    const QDate today = QDate::currentDate();
    struct Case {
        const char* prefix;
        const char* dateRule;
        const char* width;
        QString expected;
    };
    const Case cases[] = {
        {"XS", "年月日", "001", "XS-" + today.toString("yyyyMMdd") + "-001"},
        {"XS", "年-月-日", "001", "XS-" + today.toString("yyyy-MM-dd") + "-001"},
        {"XS", "月日", "0001", "XS-" + today.toString("MMdd") + "-0001"},
        {"XS", "月-日", "001", "XS-" + today.toString("MM-dd") + "-001"},
        // Real notes read XS0001 here; a blank form still shows its day.
        {"XS", "", "0001", "XS-" + today.toString("MM-dd") + "-0001"},
        {"", "", "001", today.toString("MM-dd") + "-001"},
    };
    for (const Case& c : cases) {
        db->exec("DELETE FROM ReservedCode");
        rule("A", QString::fromUtf8(c.prefix), QString::fromUtf8(c.dateRule), QString::fromLatin1(c.width));
        EXPECT_EQ(ReserveBlankNoteCodes(*db, 1, "张三"), QStringList{c.expected}) << c.dateRule;
    }
    // The notes without a date part step over the reserved sequence too.
    rule("A", "XS", "", "0001");
    note("XS0001", today);
    EXPECT_EQ(next("A", today), QStringLiteral("XS0002"));
}

// One seat printing blank forms while another saves notes: no number is
// on two papers.
TEST_P(NumberingTest, BlankFormsAndNotesFromTwoSeatsNeverShareANumber)
{
    rule("A", "XS", "月日", "001", "2");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLMARK_DB", scratch->serverSpec());
    QProcess seats[2];
    const QStringList args[2] = {{scratch->dataFolder(), "150", "seat1"},
                                 {scratch->dataFolder(), "50", "seat2", "blank"}};
    for (int i = 0; i < 2; ++i) {
        seats[i].setProcessEnvironment(env);
        seats[i].start(QM_NUMBERING_WORKER, args[i]);
    }
    for (QProcess& p : seats) {
        ASSERT_TRUE(p.waitForFinished(600000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 150);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM ReservedCode").toInt(), 150);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM (SELECT code FROM Xsfh UNION SELECT code FROM ReservedCode) u")
                  .toInt(),
              300);
}

} // namespace

QM_ON_BOTH_ENGINES(NumberingTest);
