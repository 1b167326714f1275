/*
 * Pins down the note arithmetic. It covers how a specification string is cut down to an expression
 * and evaluated, and how each total mode combines quantity, weight, price, unit weight and
 * discount. It also covers how lines are summed at four places and shown in the footer, and which
 * refusals posting or inserting a line gives. Each test feeds literal values and compares them
 * with hand-worked results, and streams the input so a failing case names it.
 */
#include "notes/NoteArithmetic.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(SpecExpressionValue, KeepsOnlyExpressionCharactersAndEvaluates)
{
    // Only digits, the point, '+', '*', 'x' and 'X' survive; every other character is dropped
    // before evaluation. So '20×30' reads as 2030, '100-20' as 10020 and '1/2' as 12, while x and
    // X multiply like '*'. Any malformed leftover (a dangling or doubled operator, two points in a
    // number, a lone point, nothing at all) gives 0. In '12 x 3 x 0.5 cm' the spaces and 'cm' go,
    // leaving 12x3x0.5 = 18.
    const std::pair<const char*, double> cases[] = {
        {"10x20", 200},
        {"1.5*2+3mm", 6},
        {"Φ12", 12},
        {"20×30", 2030}, // the full-width sign is dropped, not read as a product
        {"100-20", 10020},
        {"", 0},
        {"2+3*4", 14}, // '*' before '+'
        {"5X2", 10},
        {"1/2", 12},
        {".5*4", 2},
        {"5.", 5},
        {"+5", 5}, // a leading sign is an ordinary unary plus
        {"M8+", 0}, // dangling operator
        {"1.2.3", 0}, // two points in one number
        {"*5", 0},
        {"5**2", 0},
        {"3++2", 0},
        {".", 0},
        {"abc", 0},
        {"12 x 3 x 0.5 cm", 18},
    };
    for (const auto& [spec, expected] : cases)
        EXPECT_DOUBLE_EQ(SpecExpressionValue(QString::fromUtf8(spec)), expected) << spec;
}

TEST(LineAmount, EveryTotalModeUsesTheDiscountTerm)
{
    // c = 2, g = 3, p = 5, u = 7, d = 0.9
    const std::pair<int, double> cases[] = {
        {1, 2 * 5 * 0.9},      {2, 3 * 5 * 0.9},      {3, 3 * 5 * 0.9 * 7},  {4, 2 * 3 * 5 * 0.9},
        {5, 2 * 5 + 0.9},      {6, 2 * 5 - 0.9},      {7, 3 * 5 + 0.9},      {8, 3 * 5 - 0.9},
        {9, 3 * 5 * 7 + 0.9},  {10, 3 * 5 * 7 - 0.9}, {11, 2 * 3 * 5 + 0.9}, {12, 2 * 3 * 5 - 0.9},
    };
    // Modes 1 to 4 multiply the discount in, while modes 5 to 12 add or subtract it as a plain
    // term, so mode 5 gives 2 × 5 + 0.9 = 10.9.
    for (const auto& [mode, expected] : cases) {
        const std::optional<double> r = LineAmount(mode, 2, 3, 5, 7, 0.9);
        ASSERT_TRUE(r.has_value()) << mode;
        EXPECT_DOUBLE_EQ(*r, expected) << "mode " << mode;
    }
    // Mode numbers outside 1..12 give no amount at all rather than a zero.
    EXPECT_FALSE(LineAmount(0, 2, 3, 5, 7, 0.9).has_value());
    EXPECT_FALSE(LineAmount(13, 2, 3, 5, 7, 0.9).has_value());
}

// Fills only the columns the sums read: cb feeds the cost sum, lr the profit sum and countt the
// quantity sum.
NoteLine Line(double money, double cb, double lr, double countt = 0)
{
    NoteLine line;
    line.setRaw(QStringLiteral("money"), money);
    line.setRaw(QStringLiteral("cb"), cb);
    line.setRaw(QStringLiteral("lr"), lr);
    line.setRaw(QStringLiteral("countt"), countt);
    return line;
}

TEST(SumLines, EachValueEntersAtFourPlaces)
{
    // 0.00005 would vanish from a sum of raw values only by luck; taken to
    // four places each, two of them make 0.0002.
    const std::vector<NoteLine> lines = {Line(1.23456, 0.00005, 0.1), Line(2.00004, 0.00005, 0.2)};
    // 1.23456 enters as 1.2346 and 2.00004 as 2.0000, so the money sum is exactly 3.2346.
    const NoteSums s = SumLines(lines);
    EXPECT_EQ(s.lines, 2);
    EXPECT_DOUBLE_EQ(s.money, 3.2346);
    EXPECT_DOUBLE_EQ(s.cost, 0.0002);
    EXPECT_DOUBLE_EQ(s.profit, 0.3); // 0.1 + 0.2 held as four places, not 0.30000000000000004
}

TEST(MakeFooter, ShowsTheSumsTheSettingsAskFor)
{
    NoteSettings settings;
    settings.moneyFormat = QStringLiteral("#,##0.00");
    settings.quantityFormat = QStringLiteral("###0");
    settings.sumMoney = true;
    settings.sumQuantity = true;
    // Money sums to 1000 + 0.5 = 1000.5, shown as '1,000.50', and quantities 3 + 4 show as '7'.
    // The itemcode cell carries the line count. cb, lr and weight stay empty because only the
    // money and quantity sums are switched on.
    const std::vector<NoteLine> lines = {Line(1000, 1, 2, 3), Line(0.5, 1, 2, 4)};
    const NoteFooter f = MakeFooter(lines, settings);
    EXPECT_EQ(f.itemcode, QStringLiteral("合计：2"));
    EXPECT_EQ(f.money, QStringLiteral("1,000.50"));
    EXPECT_EQ(f.countt, QStringLiteral("7"));
    EXPECT_EQ(f.cb, QString());
    EXPECT_EQ(f.lr, QString());
    EXPECT_EQ(f.weight, QString());
    EXPECT_EQ(f.amountInWords, QStringLiteral("壹仟元伍角整"));
}

TEST(CheckLinePost, RefusesEmptyFieldsOnlyWhenTheirSettingIsN)
{
    NoteLine empty;
    // Default settings let every field be empty, so a blank line posts.
    EXPECT_FALSE(CheckLinePost(empty, NoteSettings{}).has_value());

    NoteSettings strict;
    strict.allowEmptyItemName = false;
    strict.allowEmptyQuantity = false;
    strict.allowEmptyPrice = false;

    // The name is checked first, then the quantity, then the price.
    NoteLine line;
    std::optional<NoteRefusal> r = CheckLinePost(line, strict);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, QStringLiteral("产品名称不能为空！"));
    EXPECT_EQ(r->caption, QStringLiteral("提示"));
    EXPECT_EQ(r->focusColumn, QStringLiteral("itemname"));

    line.setRaw(QStringLiteral("itemname"), QStringLiteral("螺丝"));
    r = CheckLinePost(line, strict);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, QStringLiteral("数量不能为空！"));
    EXPECT_EQ(r->focusColumn, QStringLiteral("countt"));

    line.setRaw(QStringLiteral("countt"), 0.0); // a quantity of 0 passes
    line.setRaw(QStringLiteral("price"), 0.0);  // a price of 0 does not
    r = CheckLinePost(line, strict);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, QStringLiteral("单价不能为空！"));
    EXPECT_EQ(r->focusColumn, QStringLiteral("price"));

    // Any price above zero, however small, passes.
    line.setRaw(QStringLiteral("price"), 0.01);
    EXPECT_FALSE(CheckLinePost(line, strict).has_value());
}

TEST(CheckLineInsert, RefusesAtTheMaximumUnlessThereIsNone)
{
    NoteSettings settings;
    settings.maxLines = 3;
    // The limit is compared with the lines already there: at 2 of 3 a line may still be added, at
    // 3 of 3 it may not.
    EXPECT_FALSE(CheckLineInsert(2, settings).has_value());
    const std::optional<NoteRefusal> r = CheckLineInsert(3, settings);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, QStringLiteral("已达到最大行数限制，请在系统参数中设置最大行数。"));
    EXPECT_EQ(r->caption, QStringLiteral("提示"));
    // A maximum of 0 means no limit, even at 500 lines.
    settings.maxLines = 0;
    EXPECT_FALSE(CheckLineInsert(500, settings).has_value());
}

TEST(ColumnBeforeInsert, MovesToTheProductCodeFromOtherColumns)
{
    // From another column, with a nonzero second argument, the cursor is sent to itemcode.
    // Matching is case-insensitive, so 'ItemCode' asks for no move. Starting from itemname, or
    // with 0 as the second argument, nothing moves either.
    EXPECT_EQ(ColumnBeforeInsert(QStringLiteral("price"), 2), QStringLiteral("itemcode"));
    EXPECT_EQ(ColumnBeforeInsert(QStringLiteral("itemname"), 2), QString());
    EXPECT_EQ(ColumnBeforeInsert(QStringLiteral("ItemCode"), 2), QString());
    EXPECT_EQ(ColumnBeforeInsert(QStringLiteral("price"), 0), QString());
}

TEST(NoteRecord, FieldsByNameWithoutCaseAndEmptyNumbersReadZero)
{
    NoteLine line;
    // Column names match regardless of case, and text is trimmed before it is read as a number. An
    // empty string clears the field, which then reads as 0. Non-numeric text for a numeric column
    // and unknown columns are refused with false, and columnName returns the column's own
    // spelling.
    EXPECT_TRUE(line.setRaw(QStringLiteral("COUNTT"), QStringLiteral(" 3.5 ")));
    EXPECT_DOUBLE_EQ(line.number(QStringLiteral("countt")), 3.5);
    EXPECT_TRUE(line.setRaw(QStringLiteral("countt"), QString()));
    EXPECT_TRUE(line.isEmpty(QStringLiteral("countt")));
    EXPECT_DOUBLE_EQ(line.number(QStringLiteral("countt")), 0);
    EXPECT_FALSE(line.setRaw(QStringLiteral("price"), QStringLiteral("abc")));
    EXPECT_FALSE(line.setRaw(QStringLiteral("nosuch"), 1));
    EXPECT_EQ(line.columnName(QStringLiteral("unitweight")), QStringLiteral("UnitWeight"));
    EXPECT_TRUE(line.setRaw(QStringLiteral("spec"), QStringLiteral("10x20")));
    EXPECT_EQ(line.text(QStringLiteral("Spec")), QStringLiteral("10x20"));
}

} // namespace
} // namespace qm
