/*
 * Drives a note in edit through its rules. The settings choose how quantity, weight and amount
 * follow from one another, and storing a line field fires the rules for that column. Posting a
 * line folds it into the header totals and the header's money chain. A recording observer counts
 * the repaint, focus and remember-product callbacks the draft makes. Tests reset the draft by
 * assigning a fresh one and then call start, which applies settings, observer and editing before
 * appending the first line. Line edits join the pending changes only once posted, and
 * prepareLinesForSave settles them.
 */
#include "notes/NoteDraft.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qm {
namespace {

const QString kCountt = QStringLiteral("countt");
const QString kPrice = QStringLiteral("price");
const QString kMoney = QStringLiteral("money");
const QString kWeight = QStringLiteral("Weight");
const QString kUnitWeight = QStringLiteral("UnitWeight");

// Counts each callback so tests can check that lines were repainted, which column focus was sent
// past, and how many posted lines were remembered as products.
struct Recorder : NoteDraftObserver {
    int repaints = 0;
    QStringList focusAfter;
    int remembered = 0;
    void repaintLines() override { ++repaints; }
    void focusColumnAfter(const QString& column) override { focusAfter << column; }
    void rememberProduct() override { ++remembered; }
};

// A note in edit with one new line, as the editor starts it.
class NoteDraftTest : public ::testing::Test {
protected:
    // Sets up the draft in order: settings, observer and editing are applied before the first line
    // is appended.
    void start(const NoteSettings& s)
    {
        draft.setSettings(s);
        draft.setObserver(&observer);
        draft.setEditing(true);
        // The header money fields start at 0 rather than empty, because an empty operand empties
        // the chain results that depend on it.
        for (const char* money : {"Total", "fYHMoney", "fYSMoney", "fYFMoney", "fWSMoney"})
            draft.header().setRaw(QString::fromLatin1(money), 0.0);
        ASSERT_FALSE(draft.appendLine().has_value());
    }
    // Fails the test at once when the draft refuses a store, as it does in browse mode.
    void store(const QString& column, const QVariant& value) { ASSERT_TRUE(draft.storeLineField(column, value)); }
    double field(const QString& column) const { return draft.currentLine()->number(column); }
    double head(const char* column) const { return draft.header().number(QString::fromLatin1(column)); }

    // Two-place formats for quantity, money and weight make rounding visible in the expected
    // numbers.
    static NoteSettings modes(int quantity, int weight, int total)
    {
        NoteSettings s;
        s.quantityMode = quantity;
        s.weightMode = weight;
        s.totalMode = total;
        s.quantityFormat = QStringLiteral("###0.00");
        s.moneyFormat = QStringLiteral("###0.00");
        s.weightFormat = QStringLiteral("###0.00");
        return s;
    }

    NoteDraft draft;
    Recorder observer;
};

TEST_F(NoteDraftTest, NewLineHasFullDiscountSoModeOneIsQuantityTimesPrice)
{
    start(modes(0, 0, 1));
    // A new line's zk starts at 100, which acts as the factor 1, so mode 1 gives 3 × 2.5 × 1 =
    // 7.5.
    EXPECT_DOUBLE_EQ(field(QStringLiteral("zk")), 100);
    store(kCountt, 3);
    store(kPrice, QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(field(kMoney), 7.5);
    // Across the stores only one focus request is made, naming the price column.
    EXPECT_EQ(observer.focusAfter, QStringList{kPrice});
    EXPECT_GT(observer.repaints, 0);
}

TEST_F(NoteDraftTest, AddedModesAddTheDiscountFactorNotAPercentage)
{
    start(modes(0, 0, 5));
    store(kCountt, 3);
    store(kPrice, 4);
    EXPECT_DOUBLE_EQ(field(kMoney), 13); // 3 × 4 + 1
}

TEST_F(NoteDraftTest, EveryTotalModeThroughTheRules)
{
    // The weight candidate of weight mode 0 is the line's own weight, so the
    // weight-based modes read the typed Weight.
    const std::pair<int, double> cases[] = {
        {1, 9},     {2, 13.5},  {3, 94.5}, {4, 27},   {5, 10.9},  {6, 9.1},
        {7, 15.9},  {8, 14.1},  {9, 105.9}, {10, 104.1}, {11, 30.9}, {12, 29.1},
    };
    for (const auto& [mode, expected] : cases) {
        NoteDraft fresh;
        // Copy-assigning a default-built draft gives each case the draft's starting state.
        draft = fresh;
        start(modes(0, 0, mode));
        {
            NoteDraft::RuleSuspension quiet(draft);
            store(kCountt, 2);
            store(kPrice, 5);
            store(kUnitWeight, 7);
            store(kWeight, 3);
            store(QStringLiteral("zk"), 90);
        }
        draft.RecalcLine();
        EXPECT_NEAR(field(kMoney), expected, 1e-9) << "mode " << mode;
        // Weight mode 0 never rewrites the typed weight.
        EXPECT_DOUBLE_EQ(field(kWeight), 3) << "mode " << mode;
    }
}

TEST_F(NoteDraftTest, ModeZeroKeepsATypedAmountWhileCostAndProfitFollow)
{
    start(modes(0, 0, 0));
    store(kMoney, 50);
    store(QStringLiteral("cbj"), 4);
    store(kCountt, 3);
    // Mode 0 keeps the typed 50. Cost is cbj × countt = 4 × 3 = 12 and profit is 50 − 12 = 38.
    EXPECT_DOUBLE_EQ(field(kMoney), 50);
    EXPECT_DOUBLE_EQ(field(QStringLiteral("cb")), 12);
    EXPECT_DOUBLE_EQ(field(QStringLiteral("lr")), 38);
}

TEST_F(NoteDraftTest, MoneyRoundsAsDecimalAndProfitReadsTheRoundedAmount)
{
    // 2.675 is held in binary just below 2.675, yet with rounding on, the amount becomes 2.68, so
    // money rounds as a decimal. Profit then takes that rounded 2.68 minus the cost of 1.
    for (const bool round : {true, false}) {
        NoteDraft fresh;
        draft = fresh;
        NoteSettings s = modes(0, 0, 1);
        s.roundMoney = round;
        start(s);
        store(kCountt, 1);
        store(QStringLiteral("cbj"), 1);
        store(kPrice, 2.675);
        EXPECT_DOUBLE_EQ(field(kMoney), round ? 2.68 : 2.675) << round;
        EXPECT_DOUBLE_EQ(field(QStringLiteral("lr")), (round ? 2.68 : 2.675) - 1) << round;
    }
}

TEST_F(NoteDraftTest, WeightRoundsTheBinaryValue)
{
    for (const bool round : {true, false}) {
        NoteDraft fresh;
        draft = fresh;
        // Weight mode 2 derives weight as quantity × unit weight. The same 2.675 comes out as 2.67
        // here, so weight rounds the binary value.
        NoteSettings s = modes(0, 2, 2);
        s.roundWeight = round;
        start(s);
        store(kUnitWeight, 1);
        store(kCountt, 2.675); // 2.675 × 1, held just below 2.675
        EXPECT_DOUBLE_EQ(field(kWeight), round ? 2.67 : 2.675) << round;
    }
}

TEST_F(NoteDraftTest, WeightModesOfRecalcLine)
{
    struct Case {
        int mode;
        double expected;
    };
    // countt 4, unit weight 0.5, spec "2x3" = 6, typed weight 9
    for (const Case& c : {Case{0, 9}, Case{1, 9}, Case{2, 2}, Case{3, 24}, Case{4, 12}}) {
        NoteDraft fresh;
        draft = fresh;
        start(modes(0, c.mode, 2));
        {
            NoteDraft::RuleSuspension quiet(draft);
            store(QStringLiteral("spec"), QStringLiteral("2x3"));
            store(kUnitWeight, 0.5);
            store(kWeight, 9);
            store(kPrice, 1);
        }
        store(kCountt, 4);
        EXPECT_DOUBLE_EQ(field(kWeight), c.expected) << "weight mode " << c.mode;
        EXPECT_DOUBLE_EQ(field(kMoney), c.expected) << "weight mode " << c.mode; // g × 1 × 1
    }
}

TEST_F(NoteDraftTest, WeightModesOfTheSpecification)
{
    struct Case {
        int mode;
        const char* spec;
        double expected;
    };
    // countt 2, unit weight 3, typed weight 7
    for (const Case& c : {Case{1, "20x30", 600}, Case{1, "20×30", 2030}, Case{3, "5", 10}, Case{4, "5", 30},
                          Case{2, "5", 7}, Case{0, "5", 7}}) {
        NoteDraft fresh;
        draft = fresh;
        start(modes(0, c.mode, 0));
        {
            NoteDraft::RuleSuspension quiet(draft);
            store(kCountt, 2);
            store(kUnitWeight, 3);
            store(kWeight, 7);
        }
        store(QStringLiteral("spec"), QString::fromUtf8(c.spec));
        EXPECT_DOUBLE_EQ(field(kWeight), c.expected) << c.mode << ' ' << c.spec;
    }
}

TEST_F(NoteDraftTest, QuantityFromWeightNeedsAUnitWeight)
{
    // Quantity mode 1 derives countt as weight ÷ unit weight, rounded to the quantity format.
    start(modes(1, 0, 1));
    store(kWeight, 10);
    EXPECT_TRUE(draft.currentLine()->isEmpty(kCountt)); // unit weight 0: no division
    store(kUnitWeight, 4); // W1: weight stays, quantity = 10 ÷ 4
    EXPECT_DOUBLE_EQ(field(kCountt), 2.5);
    store(kUnitWeight, 3); // 3.333… rounded to the quantity format
    EXPECT_DOUBLE_EQ(field(kCountt), 3.33);
    store(kPrice, 2);
    EXPECT_DOUBLE_EQ(field(kMoney), 6.66); // the quantity fired RecalcLine
}

TEST_F(NoteDraftTest, QuantityModeTwoAddsTheSecondQuantity)
{
    NoteSettings s = modes(2, 0, 0);
    s.quantityFormat = QStringLiteral("###0");
    start(s);
    {
        // Suspending only these two columns leaves the weight rule live. The weight store then
        // gives countt = Countt2 + weight × unit weight = 3 + 5 × 2 = 13.
        NoteDraft::RuleSuspension quiet(draft, {QStringLiteral("Countt2"), kUnitWeight});
        store(QStringLiteral("Countt2"), 3);
        store(kUnitWeight, 2);
    }
    store(kWeight, 5);
    EXPECT_DOUBLE_EQ(field(kCountt), 13);
    store(QStringLiteral("Countt2"), 4.4); // W3: 4.4 + 10, rounded to whole numbers
    EXPECT_DOUBLE_EQ(field(kCountt), 14);
}

TEST_F(NoteDraftTest, SecondQuantityDoesNothingInQuantityModeOne)
{
    // Weight and unit weight go in with rules off, and in quantity mode 1 a Countt2 store does not
    // derive countt, so it stays empty.
    start(modes(1, 0, 0));
    {
        NoteDraft::RuleSuspension quiet(draft);
        store(kUnitWeight, 2);
        store(kWeight, 5);
    }
    store(QStringLiteral("Countt2"), 3);
    EXPECT_TRUE(draft.currentLine()->isEmpty(kCountt));
}

TEST_F(NoteDraftTest, SuspendedRulesDoNotRunLaterAndComeBackEvenOnFailure)
{
    start(modes(0, 0, 1));
    store(kPrice, 2);
    {
        // Only countt is quiet here, and suspended names match regardless of case.
        NoteDraft::RuleSuspension quiet(draft, {kCountt});
        store(kCountt, 5);
        EXPECT_TRUE(draft.isRuleSuspended(QStringLiteral("COUNTT")));
        EXPECT_FALSE(draft.isRuleSuspended(kPrice));
    }
    EXPECT_DOUBLE_EQ(field(kMoney), 0); // the quantity stored meanwhile never fired

    // Leaving the block by an exception still lifts the suspension, since the guard's destructor
    // runs during unwinding. The next store of 7 then fires money = 7 × 2 = 14.
    const auto failingFill = [&] {
        NoteDraft::RuleSuspension quiet(draft);
        store(kCountt, 6);
        throw std::runtime_error("product vanished");
    };
    EXPECT_THROW(failingFill(), std::runtime_error);
    EXPECT_FALSE(draft.isRuleSuspended(kCountt));
    store(kCountt, 7);
    EXPECT_DOUBLE_EQ(field(kMoney), 14);
}

TEST_F(NoteDraftTest, PostingTotalsTheNoteAndTheHeaderChainFollows)
{
    start(modes(0, 0, 1));
    store(QStringLiteral("itemname"), QStringLiteral("钢管"));
    store(kCountt, 10);
    store(QStringLiteral("cbj"), 6);
    store(kPrice, 8);
    ASSERT_FALSE(draft.appendLine().has_value()); // posts the first line
    store(QStringLiteral("itemname"), QStringLiteral("角铁"));
    store(kCountt, 1);
    store(kPrice, 20);
    EXPECT_DOUBLE_EQ(head("Total"), 80); // the line in edit is not yet counted
    EXPECT_TRUE(draft.postLine().posted);
    // Each posted line is remembered once: first by appendLine, then by postLine.
    EXPECT_EQ(observer.remembered, 2);
    // Total is 80 + 20 = 100. Cost is 10 × 6 = 60, since the second line has no cbj, so profit is
    // 40. With fYHMoney and fYFMoney at 0, fYSMoney and fWSMoney equal the total.
    EXPECT_DOUBLE_EQ(head("Total"), 100);
    EXPECT_DOUBLE_EQ(head("cbtotal"), 60);
    EXPECT_DOUBLE_EQ(head("lrtotal"), 40);
    EXPECT_DOUBLE_EQ(head("fYSMoney"), 100);
    EXPECT_DOUBLE_EQ(head("fWSMoney"), 100);

    ASSERT_TRUE(draft.storeHeaderField(QStringLiteral("fYHMoney"), 10));
    ASSERT_TRUE(draft.storeHeaderField(QStringLiteral("fYFMoney"), 30));
    // fYSMoney = Total − fYHMoney = 100 − 10 = 90, and fWSMoney = fYSMoney − fYFMoney = 90 − 30 =
    // 60.
    EXPECT_DOUBLE_EQ(head("fYSMoney"), 90);
    EXPECT_DOUBLE_EQ(head("fWSMoney"), 60);

    // An empty operand empties the result down the chain.
    ASSERT_TRUE(draft.storeHeaderField(QStringLiteral("fYHMoney"), QString()));
    EXPECT_TRUE(draft.header().isEmpty(QStringLiteral("fYSMoney")));
    EXPECT_TRUE(draft.header().isEmpty(QStringLiteral("fWSMoney")));
}

TEST_F(NoteDraftTest, NothingChangesInBrowseMode)
{
    start(modes(0, 0, 1));
    // With editing off, both kinds of store return false and leave the line as it was.
    draft.setEditing(false);
    EXPECT_FALSE(draft.storeLineField(kCountt, 3));
    EXPECT_FALSE(draft.storeHeaderField(QStringLiteral("fYFMoney"), 3));
    EXPECT_TRUE(draft.currentLine()->isEmpty(kCountt));
}

TEST_F(NoteDraftTest, LineLimitRefusesTheFourthLine)
{
    NoteSettings s = modes(0, 0, 1);
    s.maxLines = 3;
    start(s);
    store(QStringLiteral("itemname"), QStringLiteral("一"));
    ASSERT_FALSE(draft.appendLine().has_value());
    store(QStringLiteral("itemname"), QStringLiteral("二"));
    ASSERT_FALSE(draft.appendLine().has_value());
    store(QStringLiteral("itemname"), QStringLiteral("三"));
    // The first line came from start, so two appends reach three lines. The next append is
    // refused, and insertLine is refused the same way without adding a line.
    const std::optional<NoteRefusal> refused = draft.appendLine();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, QStringLiteral("已达到最大行数限制，请在系统参数中设置最大行数。"));
    EXPECT_EQ(draft.lineCount(), 3);
    EXPECT_TRUE(draft.insertLine().has_value());
    EXPECT_EQ(draft.lineCount(), 3);
}

TEST_F(NoteDraftTest, RefusedPostKeepsTheLineInEdit)
{
    NoteSettings s = modes(0, 0, 1);
    s.allowEmptyQuantity = false;
    start(s);
    store(QStringLiteral("itemname"), QStringLiteral("螺母"));
    // The post is refused for the empty quantity; no product is remembered and the line stays in
    // edit.
    const LinePostResult r = draft.postLine();
    EXPECT_FALSE(r.posted);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, QStringLiteral("数量不能为空！"));
    EXPECT_TRUE(draft.isLineInEdit());
    EXPECT_EQ(observer.remembered, 0);
    EXPECT_TRUE(draft.appendLine().has_value()); // appending posts first, and is refused with it
    EXPECT_EQ(draft.lineCount(), 1);
}

TEST_F(NoteDraftTest, LineChangesWaitForTheSave)
{
    start(modes(0, 0, 1));
    // Three lines with sids 1 to 3 are loaded as already saved, so nothing is pending.
    std::vector<NoteLine> stored(3);
    for (int i = 0; i < 3; ++i) {
        stored[i].setRaw(QStringLiteral("sid"), i + 1);
        stored[i].setRaw(QStringLiteral("itemname"), QStringLiteral("品%1").arg(i + 1));
        stored[i].setRaw(QStringLiteral("mainform"), QStringLiteral("A001"));
    }
    draft.loadLines(stored);
    EXPECT_TRUE(draft.pendingLineChanges().isEmpty());

    store(kCountt, 2); // line sid 1, still in edit: not part of the batch yet
    EXPECT_TRUE(draft.pendingLineChanges().isEmpty());
    // Moving to row 1 posts the edited sid 1 line, which then counts as an update.
    ASSERT_FALSE(draft.moveTo(1).refusal);
    ASSERT_TRUE(draft.deleteLine()); // sid 2
    ASSERT_FALSE(draft.appendLine().has_value());
    store(QStringLiteral("itemname"), QStringLiteral("新品"));
    ASSERT_FALSE(draft.appendLine().has_value()); // a blank line, dropped at save
    draft.postLineUnchecked();

    // Saving drops the blank line and writes the new number into mainform of the kept lines. That
    // is why sid 3, otherwise untouched, is listed as updated.
    ASSERT_FALSE(draft.prepareLinesForSave(QStringLiteral("A002")).has_value());
    const LineChanges changes = draft.pendingLineChanges();
    ASSERT_EQ(changes.inserted.size(), 1u);
    EXPECT_EQ(changes.inserted[0].text(QStringLiteral("itemname")), QStringLiteral("新品"));
    EXPECT_EQ(changes.inserted[0].text(QStringLiteral("mainform")), QStringLiteral("A002"));
    ASSERT_EQ(changes.updated.size(), 2u); // both kept lines carry the new number
    EXPECT_EQ(changes.updated[0].sid(), 1);
    EXPECT_DOUBLE_EQ(changes.updated[0].number(kCountt), 2);
    EXPECT_EQ(changes.updated[1].sid(), 3);
    EXPECT_EQ(changes.deletedSids, QList<qint64>{2});
    // The remaining lines are sid 1, sid 3 and the new one.
    EXPECT_EQ(draft.lineCount(), 3);
}

TEST_F(NoteDraftTest, LeavingAnUntouchedNewLineDropsIt)
{
    start(modes(0, 0, 1));
    store(QStringLiteral("itemname"), QStringLiteral("一"));
    ASSERT_FALSE(draft.appendLine().has_value());
    ASSERT_EQ(draft.lineCount(), 2);
    // Leaving the untouched new line removes it instead of posting it, so the named line is the
    // only insert.
    EXPECT_FALSE(draft.moveTo(0).refusal);
    EXPECT_EQ(draft.lineCount(), 1);
    EXPECT_EQ(draft.pendingLineChanges().inserted.size(), 1u);
}

TEST_F(NoteDraftTest, CancelRestoresTheLineAsPosted)
{
    start(modes(0, 0, 1));
    store(kPrice, 3);
    store(kCountt, 2);
    draft.postLineUnchecked();
    store(kCountt, 9);
    EXPECT_DOUBLE_EQ(field(kMoney), 27);
    // cancelLine restores the values as last posted: countt 2 with money 2 × 3 = 6, not the edited
    // 9 × 3 = 27.
    draft.cancelLine();
    EXPECT_DOUBLE_EQ(field(kCountt), 2);
    EXPECT_DOUBLE_EQ(field(kMoney), 6);
}

// Whatever takes lines away, the totals are those of the lines that remain.
TEST_F(NoteDraftTest, RemovingLinesRecomputesTheTotals)
{
    start(modes(0, 0, 1));
    // A nonzero fYHMoney lets the later check on fYSMoney show the chain running.
    draft.storeHeaderField(QStringLiteral("fYHMoney"), 1.0);
    const auto line = [&](const char* name, double money) {
        store(QStringLiteral("itemname"), QString::fromUtf8(name));
        store(kCountt, 1);
        store(kPrice, money);
        draft.postLineUnchecked();
    };
    line("十", 10);
    ASSERT_FALSE(draft.appendLine().has_value());
    line("五", 5);
    ASSERT_FALSE(draft.appendLine().has_value());
    store(kCountt, 2); // no name: dropped at save, with its amount
    store(kPrice, 4);
    draft.postLineUnchecked();
    EXPECT_DOUBLE_EQ(head("Total"), 23);

    ASSERT_FALSE(draft.prepareLinesForSave(QStringLiteral("A1")).has_value());
    // The unnamed 2 × 4 line goes at save, taking 23 down to 10 + 5 = 15.
    EXPECT_DOUBLE_EQ(head("Total"), 15);
    ASSERT_FALSE(draft.moveTo(1).refusal);
    ASSERT_TRUE(draft.deleteLine());
    // Deleting row 1 removes the 5: the total is 10, fYSMoney is 10 − 1 = 9 and fWSMoney is 9 − 0
    // = 9.
    EXPECT_DOUBLE_EQ(head("Total"), 10);
    EXPECT_DOUBLE_EQ(head("fYSMoney"), 9); // the header chain follows
    EXPECT_DOUBLE_EQ(head("fWSMoney"), 9);
    // Deleting the last line leaves no lines and a total of 0.
    ASSERT_TRUE(draft.deleteLine());
    EXPECT_EQ(draft.lineCount(), 0);
    EXPECT_DOUBLE_EQ(head("Total"), 0);
}

// The line a new note starts with: moving onto it keeps it, and a new line
// (the picker's) takes its place instead of posting it empty.
TEST_F(NoteDraftTest, TheUntouchedStartingLineGivesWayButStays)
{
    NoteSettings s = modes(0, 0, 1);
    s.allowEmptyItemName = false;
    start(s);
    ASSERT_TRUE(draft.isUntouchedNewLine());
    // Moving onto the untouched starting line keeps it. appendLine then neither posts it nor adds
    // a second line, so the empty-name rule never applies.
    EXPECT_FALSE(draft.moveTo(0).refusal);
    EXPECT_EQ(draft.lineCount(), 1);
    EXPECT_EQ(draft.currentRow(), 0);
    EXPECT_FALSE(draft.appendLine().has_value()); // not refused for the empty name
    EXPECT_EQ(draft.lineCount(), 1);
    // Storing any field marks the line as touched.
    store(QStringLiteral("itemname"), QStringLiteral("一"));
    EXPECT_FALSE(draft.isUntouchedNewLine());
}

} // namespace
} // namespace qm
