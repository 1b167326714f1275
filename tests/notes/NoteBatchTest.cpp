/*
 * Exercises batch status changes on delivery notes against a real store: setting notes printed,
 * signed back, paid or void and clearing those marks, batch deletion with its log line, the
 * confirming batch window and the scan-driven sign-back window. The fixture writes notes straight
 * into Xsfh with SQL, each mark as a flag, the name that set it and a date. It reads them back as
 * compact letter strings, so every case states its before and after states as text. Prompts are
 * captured by the prompter, whose queued answers supply the user's replies.
 */
#include "notes/NoteBatch.h"
#include "notes/ui/NoteBatchWindows.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace qm;

namespace {

class NoteBatchTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Returns early so that nothing touches services when the base setup skipped the test or
        // failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Marks the actions set should carry this session name, which differs from the name
        // addNote writes, so new marks can be told from kept ones.
        services->operatorSession().name = QStringLiteral("张三");
    }
    // A note with its marks: "dhkz" letters set printed, signed, paid, void by 李四 on 1 March.
    void addNote(const QString& code, const QString& marks = {})
    {
        // A fixed past date, so a kept date can be told apart from one an action replaces with
        // today's.
        const QDateTime march(QDate(2026, 3, 1), QTime(9, 0));
        QVariantList v = {code, march};
        for (QChar m : QStringLiteral("dhkz")) {
            const bool on = marks.contains(m);
            // A set mark is stored as -1 with a name and date, a clear one as 0 with both null.
            // The single content line added next lets the deletion test see that lines go with
            // their note.
            v << (on ? -1 : 0) << (on ? QVariant(QStringLiteral("李四")) : QVariant()) << (on ? QVariant(march) : QVariant());
        }
        store->main().exec("INSERT INTO Xsfh (code, clientname, orderdate, dy, dyman, dyrq, sh, shman, shrq, "
                           "sk, skman, skrq, zf, zfman, zfrq) VALUES (?, '甲', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           v);
        store->main().exec("INSERT INTO Xsfh_Content (mainform, itemname, countt) VALUES (?, '螺丝', 1)", {code});
    }
    // The marks as "dhkz" letters, each with who set it ("d张三 h李四").
    QString marks(const QString& code)
    {
        QSqlQuery q = store->main().query(
            "SELECT dy, dyman, sh, shman, sk, skman, zf, zfman FROM Xsfh WHERE code = ?", {code});
        // A deleted note reads as "missing" rather than an empty mark string.
        if (!q.next())
            return "missing";
        QStringList parts;
        const char* letters = "dhkz";
        // The flag of mark i is column 2i and its name column 2i+1. A set flag gives a lowercase
        // letter plus the name. A cleared flag whose name was not cleared gives an uppercase
        // letter, so any leftover name breaks the expected string.
        for (int i = 0; i < 4; ++i)
            if (q.value(i * 2).toInt() != 0)
                parts << QString(QChar(letters[i])) + q.value(i * 2 + 1).toString();
            else if (!q.value(i * 2 + 1).toString().isEmpty())
                parts << QString(QChar(letters[i]).toUpper()) + q.value(i * 2 + 1).toString(); // a name left behind
        return parts.join(' ');
    }
    int count(const QString& sql) { return store->main().scalar(sql).toInt(); }
};

TEST_P(NoteBatchTest, EveryActionClimbsOrDescendsTheLadder)
{
    // Each case seeds a new note with the given marks and applies one action. Setting a status
    // fills in the lower steps under the session name and keeps lower marks already present with
    // their names, except that Signed rewrites an existing sign mark. Higher steps and void are
    // cleared. Clearing a status removes it and everything above it. Void clears the rest, and
    // voiding an already void note leaves it as it was.
    const struct {
        BatchAction action;
        const char* before;
        const char* after;
    } cases[] = {
        {BatchAction::Paid, "z", "d张三 h张三 k张三"},
        {BatchAction::Printed, "dhk", "d李四"},
        {BatchAction::Printed, "", "d张三"},
        {BatchAction::Signed, "dh", "d李四 h张三"},
        {BatchAction::Signed, "kz", "d张三 h张三"},
        {BatchAction::NotSigned, "dhkz", "d李四"},
        {BatchAction::NotPrinted, "dhkz", ""},
        {BatchAction::NotPaid, "dhkz", "d李四 h李四"},
        {BatchAction::Void, "dhk", "z张三"},
        {BatchAction::Void, "z", "z李四"},
        {BatchAction::NotVoid, "dz", "d李四"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString code = QStringLiteral("N%1").arg(++n);
        addNote(code, QString::fromLatin1(c.before));
        // apply returns how many notes it changed: one per case here.
        EXPECT_EQ(NoteBatch::apply(*services, c.action, {code}, "送货开单"), 1);
        EXPECT_EQ(marks(code), QString::fromUtf8(c.after)) << NoteBatch::caption(c.action).toStdString() << " on "
                                                             << c.before;
    }
    // A sign-back replaces the date; printed keeps its own.
    EXPECT_EQ(store->main().scalar("SELECT dyrq FROM Xsfh WHERE code = 'N2'").toDateTime().date(), QDate(2026, 3, 1));
    EXPECT_EQ(store->main().scalar("SELECT shrq FROM Xsfh WHERE code = 'N4'").toDateTime().date(), QDate::currentDate());
}

TEST_P(NoteBatchTest, BatchDeletionTakesTheLinesAndLeavesOneLogLine)
{
    for (const char* code : {"A1", "A2", "A3"})
        addNote(code);
    // Codes that match no note are passed over: three asked, two deleted.
    EXPECT_EQ(NoteBatch::apply(*services, BatchAction::Delete, {"A1", "A3", "gone"}, "送货开单"), 2);
    // A2 survives with its single content line, so the deleted notes' lines are gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh_Content"), 1);
    // The whole batch writes one log row, naming the deleted codes comma-separated.
    EXPECT_EQ(store->main().scalar("SELECT A_ActLog FROM SysLog WHERE A_Act = '删除'").toString(),
              "送货开单 批删除 单据编号：A1,A3");
}

TEST_P(NoteBatchTest, TheBatchWindowAsksAndOffersDeletionOnlyWhenAllowed)
{
    for (const char* code : {"B1", "B2", "B3"})
        addNote(code);
    // The first function gives every note in the table and the second the selected ones; checking
    // everyNoteButton switches the window to the first.
    TFrmFinalGoodsBatch::Scope scope{[] { return QStringList{"B1", "B2", "B3"}; }, [] { return QStringList{"B2"}; }};
    TFrmFinalGoodsBatch refused(*services, scope, false, "送货开单");
    // Without deletion allowed the action box offers one action fewer.
    EXPECT_EQ(refused.actionBox()->count(), 8);

    TFrmFinalGoodsBatch window(*services, scope, true, "送货开单");
    window.show();
    EXPECT_EQ(window.actionBox()->count(), 9);
    window.actionBox()->setCurrentText("已收款");
    // Declining the prompt must leave every note unpaid.
    prompter.answers = {Prompter::Answer::No};
    QTest::mouseClick(window.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{"您确定将表格中已选择的单据设为 [已收款] 状态吗？"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh WHERE sk <> 0"), 0);

    window.everyNoteButton()->setChecked(true);
    prompter.clear();
    prompter.answers = {Prompter::Answer::Yes};
    QTest::mouseClick(window.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{"您确定将表格中的所有单据设为 [已收款] 状态吗？"});
    // With every note chosen, all three become paid and, by the ladder, printed and signed too.
    // The window then reports that it ran and hides itself.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh WHERE sk <> 0 AND sh <> 0 AND dy <> 0"), 3);
    EXPECT_TRUE(window.ran());
    EXPECT_FALSE(window.isVisible());
}

TEST_P(NoteBatchTest, ScannedNumbersAreListedOnceAndSignedBackTogether)
{
    addNote("S1");
    addNote("S2", "d");
    addNote("S3", "dh");
    TFrmBatchBack window(*services);
    window.show();
    window.dateBox()->setDate(QDate(2026, 4, 2));
    // A scanner types each number and Enter, one after the other.
    QTest::keyClicks(window.numberBox(), "S1\rS2\rS1\r");
    // The repeated S1 is ignored, so two rows remain, and accepted numbers raise no prompt.
    EXPECT_EQ(window.list()->topLevelItemCount(), 2);
    EXPECT_TRUE(prompter.texts().isEmpty());
    QTest::keyClicks(window.numberBox(), "S3\r");
    QTest::keyClicks(window.numberBox(), "S9");
    QTest::keyClick(window.numberBox(), Qt::Key_Return);
    // S3 is already signed back and S9 does not exist; each gets its own prompt, and a rejected
    // number stays in the box.
    EXPECT_EQ(prompter.texts(), (QStringList{"该送货单已经签回！", "不存在的送货单号码！"}));
    EXPECT_EQ(window.numberBox()->text(), "S9");

    window.numberBox()->clear();
    prompter.clear();
    QTest::mouseClick(window.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    // Only the two listed notes are signed back. S1, never printed, gains both marks under the
    // session name, while S2 keeps its earlier print mark and gains only the sign mark.
    EXPECT_EQ(prompter.texts(), QStringList{"处理完成！\r\n\r\n本次共签回2张单！"});
    EXPECT_EQ(marks("S1"), "d张三 h张三");
    EXPECT_EQ(marks("S2"), "d李四 h张三");
    QSqlQuery q = store->main().query("SELECT dyrq, shrq FROM Xsfh WHERE code = 'S1'");
    ASSERT_TRUE(q.next());
    // Both marks of S1 take the date picked in the window rather than today's.
    EXPECT_EQ(q.value(0).toDateTime().date(), QDate(2026, 4, 2));
    EXPECT_EQ(q.value(0).toDateTime(), q.value(1).toDateTime());
}

TEST_P(NoteBatchTest, AnEmptyListSaysReadNumbersFirst)
{
    TFrmBatchBack window(*services);
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    // With nothing read, OK only prompts and the window stays open.
    EXPECT_EQ(prompter.texts(), QStringList{"请先读取送货单号！"});
    EXPECT_TRUE(window.isVisible());
}

} // namespace

// Instantiates the TEST_P cases above; without an instantiation gtest runs none of them.
QM_ON_BOTH_ENGINES(NoteBatchTest);
