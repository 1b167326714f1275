/*
 * Checks the mark and receipt rules beneath the menu. markMenuState derives captions and enabled
 * states from a stored note row, NoteMarks toggles the printed, signed-back, paid and void flags
 * together with their who and when columns, and NoteReceipt books an amount against the balance.
 * Each test writes rows straight into Xsfh and Xsfh_Content, runs the code with a fixed clock, and
 * reads the row back through NoteMarks::note, so every check sees what was stored. The prompter
 * stub hands out scripted text and button answers in order and records each question and message
 * shown.
 */
#include "notes/NoteMarks.h"
#include "notes/NoteReceipt.h"
#include "store/Dialect.h"
#include "store/Settings.h"
#include "support/WindowTest.h"

#include <QSqlQuery>
#include <cmath>

using namespace qm;

namespace {

// kSignedAt is what the clocked marks() and receipt() stamp; kPrintedAt is only the print time of
// notes stored as printed, so an old stamp can be told from a new one.
const QDateTime kSignedAt(QDate(2024, 3, 5), QTime(9, 30, 15));
const QDateTime kPrintedAt(QDate(2024, 3, 1), QTime(8, 0, 0));

// One flag per column in the order dy, sh, sk, zf; case tables fill it by position, e.g. {true,
// true, false, false} is printed and signed back.
struct Marks {
    bool dy = false, sh = false, sk = false, zf = false;
};

class NoteMarksTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The name expected in shman, dyman, skman and zfman after a mark.
        operatorName = services->operatorSession().name;
    }

    // A stored note with its money fields consistent: receivable = total −
    // discount, balance = receivable − received.
    void addNote(const QString& code, Marks m = {}, double total = 100, double discount = 0, double received = 0)
    {
        // E.g. total 100, discount 10, received 0 gives receivable 90 and balance 90.
        const double receivable = total - discount;
        // A printed note gets a fixed printer name and kPrintedAt; an unprinted one leaves dyman
        // and dyrq NULL.
        store->main().exec("INSERT INTO Xsfh (code, clientname, Total, fYHMoney, fYSMoney, fYFMoney, fWSMoney, "
                           "dy, dyman, dyrq, sh, sk, zf) VALUES (?, '甲公司', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           {code, total, discount, receivable, received, receivable - received, m.dy ? -1 : 0,
                            m.dy ? QVariant("王五") : QVariant(), m.dy ? QVariant(kPrintedAt) : QVariant(),
                            m.sh ? -1 : 0, m.sk ? -1 : 0, m.zf ? -1 : 0});
        // One content line of money 100 per note; later counts of these lines show that marks and
        // receipts leave the lines alone.
        store->main().exec("INSERT INTO Xsfh_Content (mainform, itemname, countt, price, money) "
                           "VALUES (?, '螺丝', 10, 10, 100)",
                           {code});
    }

    // A fresh NoteMarks whose clock always returns kSignedAt, so stamped times compare exactly.
    NoteMarks marks()
    {
        NoteMarks m(*services);
        m.setClock([] { return kSignedAt; });
        return m;
    }
    NoteReceipt receipt()
    {
        NoteReceipt r(*services);
        r.setClock([] { return kSignedAt; });
        return r;
    }

    // Reading needs no clock, so a plain NoteMarks serves.
    QSqlRecord stored(const QString& code) { return NoteMarks(*services).note(code); }
    bool flag(const QString& code, const char* column) { return NoteFlag(stored(code), column); }
    QVariant field(const QString& code, const char* column) { return stored(code).value(column); }
    // Dialect turns whatever the engine returns for a date column into a QDateTime before
    // comparing.
    QDateTime when(const QString& code, const char* column) { return Dialect::toDateTime(field(code, column)); }
    double money(const QString& code, const char* column) { return field(code, column).toDouble(); }

    QString operatorName;
};

TEST_P(NoteMarksTest, MenuFollowsTheStoredMarks)
{
    struct Case {
        const char* what;
        Marks marks;
        bool listEmpty;
        const char* signCaption;
        bool signEnabled;
        const char* paidCaption;
        bool paidEnabled;
        const char* voidCaption;
        bool voidEnabled;
    };
    // Read across the rows: sign-back is enabled unless the note is paid or void, paid only on a
    // signed note, void only on an unsigned one, and each caption shows its undo text exactly when
    // its own flag is set.
    const Case cases[] = {
        {"new note", {}, false, "标记已签回", true, "标记已收款", false, "标记已作废", true},
        {"printed only", {true, false, false, false}, false, "标记已签回", true, "标记已收款", false, "标记已作废", true},
        {"signed back", {true, true, false, false}, false, "反签", true, "标记已收款", true, "标记已作废", false},
        {"signed and paid", {true, true, true, false}, false, "反签", false, "反收", true, "标记已作废", false},
        {"void", {false, false, false, true}, false, "标记已签回", false, "标记已收款", false, "弃废", true},
        // A note paid before it was signed back (written elsewhere): only the void item applies.
        {"paid, not signed", {false, false, true, false}, false, "标记已签回", false, "反收", false, "标记已作废", true},
        {"empty list", {true, true, false, false}, true, "标记已签回", false, "标记已收款", false, "标记已作废", false},
    };
    // The empty-list row overrides the marks: its signed note gets the plain captions and nothing
    // enabled.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString code = QStringLiteral("M-%1").arg(++n);
        addNote(code, c.marks);
        const MarkMenuState s = markMenuState(stored(code), c.listEmpty);
        EXPECT_EQ(s.signBack.caption, QString::fromUtf8(c.signCaption));
        EXPECT_EQ(s.signBack.enabled, c.signEnabled);
        EXPECT_EQ(s.paid.caption, QString::fromUtf8(c.paidCaption));
        EXPECT_EQ(s.paid.enabled, c.paidEnabled);
        EXPECT_EQ(s.voided.caption, QString::fromUtf8(c.voidCaption));
        EXPECT_EQ(s.voided.enabled, c.voidEnabled);
    }
    // A null record, as before any note is chosen, enables nothing even when the list is not
    // empty.
    const MarkMenuState none = markMenuState(QSqlRecord(), false);
    EXPECT_FALSE(none.signBack.enabled || none.paid.enabled || none.voided.enabled);
}

TEST_P(NoteMarksTest, SignBackMarksAnUnprintedNotePrintedAndUndoKeepsIt)
{
    // Signing an unprinted note also marks it printed by the same operator at the same time;
    // SignClient is stored as an empty string, not NULL, when no signer is asked.
    addNote("S-1");
    NoteMarks m = marks();
    ASSERT_EQ(m.toggleSignBack("S-1"), MarkResult::Changed);
    EXPECT_TRUE(flag("S-1", "sh"));
    EXPECT_EQ(field("S-1", "shman").toString(), operatorName);
    EXPECT_EQ(when("S-1", "shrq"), kSignedAt);
    EXPECT_EQ(field("S-1", "SignClient").toString(), QString());
    EXPECT_TRUE(flag("S-1", "dy"));
    EXPECT_EQ(field("S-1", "dyman").toString(), operatorName);
    EXPECT_EQ(when("S-1", "dyrq"), kSignedAt);

    // Undoing clears sh and nulls shman, shrq and SignClient, while dy keeps the stamp made when
    // signing.
    ASSERT_EQ(m.toggleSignBack("S-1"), MarkResult::Changed);
    EXPECT_FALSE(flag("S-1", "sh"));
    EXPECT_TRUE(field("S-1", "shman").isNull());
    EXPECT_TRUE(field("S-1", "shrq").isNull());
    EXPECT_TRUE(field("S-1", "SignClient").isNull());
    EXPECT_TRUE(flag("S-1", "dy")) << "the printed mark stays";
    EXPECT_EQ(when("S-1", "dyrq"), kSignedAt);

    // A note printed before keeps who printed it and when.
    addNote("S-2", {true, false, false, false});
    ASSERT_EQ(m.toggleSignBack("S-2"), MarkResult::Changed);
    EXPECT_EQ(field("S-2", "dyman").toString(), QStringLiteral("王五"));
    EXPECT_EQ(when("S-2", "dyrq"), kPrintedAt);
}

TEST_P(NoteMarksTest, VoidClearsThePrintedMarkAndUndoDoesNotRestoreIt)
{
    addNote("V-1", {true, false, false, false});
    NoteMarks m = marks();
    // Voiding stamps zfman and zfrq and clears the printed flag together with its who and when.
    ASSERT_EQ(m.toggleVoid("V-1"), MarkResult::Changed);
    EXPECT_TRUE(flag("V-1", "zf"));
    EXPECT_EQ(field("V-1", "zfman").toString(), operatorName);
    EXPECT_EQ(when("V-1", "zfrq"), kSignedAt);
    EXPECT_FALSE(flag("V-1", "dy"));
    EXPECT_TRUE(field("V-1", "dyman").isNull());
    EXPECT_TRUE(field("V-1", "dyrq").isNull());

    // Undoing clears only the void stamps; the printed mark lost on voiding stays cleared.
    ASSERT_EQ(m.toggleVoid("V-1"), MarkResult::Changed);
    EXPECT_FALSE(flag("V-1", "zf"));
    EXPECT_TRUE(field("V-1", "zfman").isNull());
    EXPECT_TRUE(field("V-1", "zfrq").isNull());
    EXPECT_FALSE(flag("V-1", "dy"));
}

TEST_P(NoteMarksTest, PaidNeedsASignedNoteAndMarksFollowTheirOrder)
{
    addNote("P-1");
    NoteMarks m = marks();
    // Unsigned: paid is refused and nothing is written.
    EXPECT_EQ(m.togglePaid("P-1"), MarkResult::NotAllowed);
    EXPECT_FALSE(flag("P-1", "sk"));

    ASSERT_EQ(m.toggleSignBack("P-1"), MarkResult::Changed);
    EXPECT_EQ(m.toggleVoid("P-1"), MarkResult::NotAllowed) << "a signed note is not voided";
    ASSERT_EQ(m.togglePaid("P-1"), MarkResult::Changed);
    EXPECT_TRUE(flag("P-1", "sk"));
    EXPECT_EQ(field("P-1", "skman").toString(), operatorName);
    EXPECT_EQ(when("P-1", "skrq"), kSignedAt);
    EXPECT_EQ(m.toggleSignBack("P-1"), MarkResult::NotAllowed) << "a paid note keeps its sign-back";
    EXPECT_TRUE(flag("P-1", "sh"));

    ASSERT_EQ(m.togglePaid("P-1"), MarkResult::Changed);
    EXPECT_FALSE(flag("P-1", "sk"));
    EXPECT_TRUE(field("P-1", "skman").isNull());
    EXPECT_TRUE(field("P-1", "skrq").isNull());

    // The single steps refuse what the stored note does not allow, whatever a stale list showed.
    EXPECT_EQ(m.signBack("P-1", ""), MarkResult::NotAllowed);
    // signBack just above is refused because P-1 is still signed, and undoVoid because it is not
    // void; an unknown code gives Missing rather than NotAllowed, for a single step and for a
    // toggle alike.
    EXPECT_EQ(m.undoVoid("P-1"), MarkResult::NotAllowed);
    EXPECT_EQ(m.markPaid("NO-SUCH"), MarkResult::Missing);
    EXPECT_EQ(m.toggleVoid("NO-SUCH"), MarkResult::Missing);
    // The note still has its one content line after all these steps.
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Xsfh_Content WHERE mainform = 'P-1'").toInt(), 1);
}

TEST_P(NoteMarksTest, SignerIsAskedWhenRequiredAndABlankAnswerStops)
{
    Settings(store->main()).set(1066, "Y");
    addNote("Q-1");
    NoteMarks m = marks();
    // Answers in order: cancel, blanks only, then a name with blanks around it; the first two both
    // give Cancelled.
    prompter.textAnswers = {std::nullopt, QStringLiteral("   "), QStringLiteral(" 李四 ")};
    EXPECT_EQ(m.toggleSignBack("Q-1"), MarkResult::Cancelled);
    EXPECT_EQ(m.toggleSignBack("Q-1"), MarkResult::Cancelled);
    EXPECT_FALSE(flag("Q-1", "sh"));
    EXPECT_FALSE(flag("Q-1", "dy"));
    EXPECT_TRUE(prompter.shown.isEmpty()) << "a missing signer stops without a message";

    // The third answer is stored trimmed in SignClient.
    ASSERT_EQ(m.toggleSignBack("Q-1"), MarkResult::Changed);
    EXPECT_EQ(field("Q-1", "SignClient").toString(), QStringLiteral("李四"));
    ASSERT_EQ(prompter.textAsked.size(), 3);
    // Each prompt is recorded as title, label and default; the signer box starts empty.
    EXPECT_EQ(prompter.textAsked[0], (QStringList{"送货单签回", "客签人：", ""}));

    // Undoing asks nothing.
    ASSERT_EQ(m.toggleSignBack("Q-1"), MarkResult::Changed);
    EXPECT_EQ(prompter.textAsked.size(), 3);
}

TEST_P(NoteMarksTest, ReceiptsOnABalanceOfOneHundred)
{
    struct Case {
        const char* answer;
        std::optional<Prompter::Answer> settle; // the answer to the settle question, when it is asked
        bool changed;
        double received, discount, receivable, balance;
    };
    // Balance 100: paying the shown 100 asks nothing. Paying 80 and settling books 20 as discount,
    // so receivable is 100 − 20 = 80 and the balance 0; not settling leaves 20. Paying 120 without
    // settling leaves −20, while settling books −20 as discount and receivable becomes 120.
    const Case cases[] = {
        {"100", std::nullopt, true, 100, 0, 100, 0},
        {"80", Prompter::Answer::Yes, true, 80, 20, 80, 0},
        {"80", Prompter::Answer::No, true, 80, 0, 100, 20},
        {"120", Prompter::Answer::No, true, 120, 0, 100, -20},
        {"120", Prompter::Answer::Yes, true, 120, -20, 120, 0},
        // The texts are compared: 100.0 is not the balance as shown.
        {"100.0", Prompter::Answer::Cancel, false, 0, 0, 100, 100},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString code = QStringLiteral("R-%1").arg(++n);
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(code, c.answer).toStdString());
        addNote(code);
        prompter.shown.clear();
        prompter.textAsked.clear();
        prompter.textAnswers = {QString::fromUtf8(c.answer)};
        // The settle answer is queued only for the cases that expect the question.
        if (c.settle)
            prompter.answers = {*c.settle};
        EXPECT_EQ(receipt().run(code).changed, c.changed);

        ASSERT_EQ(prompter.textAsked.size(), 1);
        // The box title carries the note code, and its default is the balance text.
        EXPECT_EQ(prompter.textAsked[0], (QStringList{"单号[" + code + "]收款", "本次收款：", "100"}));
        if (c.settle) {
            ASSERT_EQ(prompter.shown.size(), 1);
            EXPECT_EQ(prompter.shown[0].message.text, NoteReceipt::settleQuestion().text);
            EXPECT_EQ(prompter.shown[0].message.buttons, Prompter::Buttons::YesNoCancel);
            EXPECT_EQ(prompter.shown[0].message.icon, Prompter::Icon::Warning);
        } else {
            EXPECT_TRUE(prompter.shown.isEmpty());
        }
        EXPECT_DOUBLE_EQ(money(code, "fYFMoney"), c.received);
        EXPECT_DOUBLE_EQ(money(code, "fYHMoney"), c.discount);
        EXPECT_DOUBLE_EQ(money(code, "fYSMoney"), c.receivable);
        EXPECT_DOUBLE_EQ(money(code, "fWSMoney"), c.balance);
        EXPECT_DOUBLE_EQ(money(code, "Total"), 100);
        // skrq is stamped on every booked receipt and stays unset when the receipt is cancelled.
        EXPECT_EQ(when(code, "skrq").isValid(), c.changed);
        if (c.changed) {
            EXPECT_EQ(when(code, "skrq"), kSignedAt);
        }
        EXPECT_FALSE(flag(code, "sk")) << "a receipt does not set the paid mark";
    }
    // Six notes, each still with its single content line of 100.
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Xsfh_Content WHERE money = 100").toInt(), n);
}

TEST_P(NoteMarksTest, ReceiptsKeepReceivableAndBalanceWithADiscount)
{
    addNote("H-1", {}, 100, 10, 0); // receivable 90, balance 90
    prompter.textAnswers = {QStringLiteral("30")};
    prompter.answers = {Prompter::Answer::No};
    // 30 against 90 without settling: received 30, receivable stays 90, balance 60.
    ASSERT_TRUE(receipt().run("H-1").changed);
    EXPECT_DOUBLE_EQ(money("H-1", "fYSMoney"), 90);
    EXPECT_DOUBLE_EQ(money("H-1", "fWSMoney"), 60);

    // Settling 50 of the 60 left books the other 10 as discount.
    prompter.textAnswers = {QStringLiteral("50")};
    prompter.answers = {Prompter::Answer::Yes};
    // Received 30 + 50 = 80, discount 10 + 10 = 20, receivable 100 − 20 = 80, balance 80 − 80 = 0.
    ASSERT_TRUE(receipt().run("H-1").changed);
    EXPECT_DOUBLE_EQ(money("H-1", "fYFMoney"), 80);
    EXPECT_DOUBLE_EQ(money("H-1", "fYHMoney"), 20);
    EXPECT_DOUBLE_EQ(money("H-1", "fYSMoney"), 80);
    EXPECT_DOUBLE_EQ(money("H-1", "fWSMoney"), 0);
}

TEST_P(NoteMarksTest, NothingToReceiveOnAZeroBalance)
{
    // Received equals receivable, so the balance is 0: one message, no amount box, and skrq stays
    // NULL.
    addNote("Z-1", {}, 100, 0, 100);
    EXPECT_FALSE(receipt().run("Z-1").changed);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].message.text, QStringLiteral("该单应收余额为零，无法收款。"));
    EXPECT_EQ(prompter.shown[0].message.caption, QStringLiteral("提示"));
    EXPECT_TRUE(prompter.textAsked.isEmpty());
    EXPECT_TRUE(field("Z-1", "skrq").isNull());

    // A balance left over from money arithmetic (100.3 − 100.1) shows as the
    // amount it is, and paying it leaves nothing to receive.
    addNote("Z-2", {}, 100.3, 0, 100.1);
    prompter.shown.clear();
    ASSERT_TRUE(receipt().run("Z-2").changed);
    // In doubles 100.3 − 100.1 is not exactly 0.2, yet the box offers 0.2 and no settle question
    // follows.
    EXPECT_EQ(prompter.textAsked.last().last(), QStringLiteral("0.2"));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_LT(std::abs(money("Z-2", "fWSMoney")), 1e-9);
    // The residue left after that payment is below 1e-9 and counts as a zero balance, so the next
    // run only shows the zero-balance message.
    EXPECT_FALSE(receipt().run("Z-2").changed);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("该单应收余额为零，无法收款。"));
}

TEST_P(NoteMarksTest, AnAmountThatIsNoNumberIsAskedAgainAndCancelStops)
{
    addNote("B-1");
    // Two amounts that are no number each get a warning dismissed with Ok before the box opens
    // again; 80 then falls short of 100, so the settle question follows and No leaves a balance of
    // 20.
    prompter.textAnswers = {QStringLiteral("八十"), QStringLiteral(""), QStringLiteral("80")};
    prompter.answers = {Prompter::Answer::Ok, Prompter::Answer::Ok, Prompter::Answer::No};
    ASSERT_TRUE(receipt().run("B-1").changed);
    EXPECT_EQ(prompter.textAsked.size(), 3);
    EXPECT_EQ(prompter.texts(), (QStringList{"请输入正确的数字金额！", "请输入正确的数字金额！",
                                             NoteReceipt::settleQuestion().text}));
    EXPECT_EQ(prompter.shown[0].message.caption, QStringLiteral("提示"));
    EXPECT_DOUBLE_EQ(money("B-1", "fWSMoney"), 20);
    // The box asks again with the balance as it now stands.
    prompter.textAnswers = {std::nullopt};
    // Cancelling writes nothing and reports no change.
    EXPECT_FALSE(receipt().run("B-1").changed);
    EXPECT_EQ(prompter.textAsked.last().last(), QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(money("B-1", "fWSMoney"), 20);

    // An unknown code reports no change.
    EXPECT_FALSE(receipt().run("NO-SUCH").changed);
}

TEST(NoteReceiptText, BalanceAndAmountTexts)
{
    // balanceText drops trailing zeros, keeps the sign of a real negative, turns a tiny negative
    // residue such as −1e-12 into 0 rather than −0, and writes large values in full without an
    // exponent.
    EXPECT_EQ(NoteReceipt::balanceText(100), QStringLiteral("100"));
    EXPECT_EQ(NoteReceipt::balanceText(99.5), QStringLiteral("99.5"));
    EXPECT_EQ(NoteReceipt::balanceText(-20), QStringLiteral("-20"));
    EXPECT_EQ(NoteReceipt::balanceText(-1e-12), QStringLiteral("0"));
    EXPECT_EQ(NoteReceipt::balanceText(12345678.125), QStringLiteral("12345678.125"));
    // parseAmount trims surrounding blanks and accepts a sign, but refuses a trailing unit, empty
    // text and infinity.
    EXPECT_EQ(NoteReceipt::parseAmount(QStringLiteral(" 80.5 ")), 80.5);
    EXPECT_EQ(NoteReceipt::parseAmount(QStringLiteral("-5")), -5);
    EXPECT_FALSE(NoteReceipt::parseAmount(QStringLiteral("80元")).has_value());
    EXPECT_FALSE(NoteReceipt::parseAmount(QStringLiteral("")).has_value());
    EXPECT_FALSE(NoteReceipt::parseAmount(QStringLiteral("inf")).has_value());
}

// Instantiates the parameterized cases of this fixture; without it none of them runs.
QM_ON_BOTH_ENGINES(NoteMarksTest);

} // namespace
