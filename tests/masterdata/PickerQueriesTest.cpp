/*
 * Tests the product and customer picker query builders, then the choice helpers that need no
 * database. The database tests use the fixture's rows: each statement is built with GetParam()
 * from the QM_ON_BOTH_ENGINES instantiation, and codes() wraps its SQL to return the matching
 * codes sorted. The tests after the divider need no database. RecordingTarget plays the note for
 * ChooseProduct, and PickerTicks and the two string-append helpers are checked with plain values.
 */
#include "PickerFixture.h"

using namespace qm;
using namespace qm::test;

namespace {

class PickerQueriesTest : public PickerFixture {};

TEST_P(PickerQueriesTest, ProductSearchIsLiteralCaseInsensitiveAndSkipsDisabled)
{
    struct Case {
        const char* text;
        const char* category;
        QStringList expected;
    };
    // Empty text and category apply no filter, so only the enabled flag narrows the list. The
    // category matches a part of parent: "塑料" finds p004's "塑料件". Case is folded: "P00" also finds
    // p004. If _ were a wildcard, "_1" would also match P001's code "P001" and its barcode.
    const QList<Case> cases = {
        {"", "", {"P001", "P002", "p004"}},
        {"bolt", "", {"P001"}},  // by name, P003 is disabled
        {"hsls", "", {"P001"}},  // by mnemonic code, either case
        {"P00", "", {"P001", "P002", "p004"}},
        {"50%", "", {"P002"}},   // a typed % is a percent sign
        {"_1", "", {"P002"}},    // and _ an underscore ("M810" holds "81")
        {"6900", "", {"P001", "P002"}}, // by barcode
        {"m8", "", {"P001", "p004"}},   // by spec
        {"", "五金", {"P001", "P002"}},
        {"m8", "塑料", {"p004"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        ProductCriteria criteria{QString::fromUtf8(c.text), QString::fromUtf8(c.category)};
        // The message names the case, because all cases run in one test and a failure would
        // otherwise not say which one.
        EXPECT_EQ(codes(ProductPickerStatement(criteria, GetParam())), c.expected) << c.text << " / " << c.category;
    }
}

TEST_P(PickerQueriesTest, CustomerProductsListsWhatTheCustomerBoughtWithAllColumns)
{
    // P001 is on two notes of C001, and C002's P002 must not appear in C001's list.
    addNote("N1", "C001", {"P001", "P003"});
    addNote("N2", "C001", {"P001"});
    addNote("N3", "C002", {"P002"});
    ProductCriteria criteria;
    criteria.scope = ProductPickerScope::CustomerProducts;
    criteria.customerCode = QStringLiteral("C001");
    // Bought products are listed even when disabled since; each once.
    EXPECT_EQ(codes(ProductPickerStatement(criteria, GetParam())), (QStringList{"P001", "P003"}));
    // Text and category still narrow the bought list: "old" matches only P003's name.
    criteria.text = QStringLiteral("old");
    EXPECT_EQ(codes(ProductPickerStatement(criteria, GetParam())), QStringList{"P003"});
    criteria.text.clear();
    // "塑料" is p004's category, which C001 never bought, so nothing is left.
    criteria.category = QStringLiteral("塑料");
    EXPECT_TRUE(codes(ProductPickerStatement(criteria, GetParam())).isEmpty());

    // A choice reads the same fields from either list.
    criteria.category.clear();
    // "P003" leaves one row, so the first record is the product checked below.
    criteria.text = QStringLiteral("P003");
    const PickerStatement s = ProductPickerStatement(criteria, GetParam());
    QSqlQuery q = store->main().query(s.sql, s.params);
    ASSERT_TRUE(q.next());
    // cbj, unit and color come from the fixed values in the fixture's INSERT, so these checks also
    // prove that the customer-products query selects those columns.
    const PickedProduct p = PickedProduct::fromRecord(q.record());
    EXPECT_EQ(p.code, "P003");
    EXPECT_EQ(p.name, "Old Bolt");
    EXPECT_EQ(p.unit, "个");
    EXPECT_EQ(p.color, "红");
    EXPECT_EQ(p.parent, "五金");
    EXPECT_EQ(p.barCode, "690003");
    EXPECT_DOUBLE_EQ(p.tysj, 3.0);
    EXPECT_DOUBLE_EQ(p.cbj, 1.5);
    EXPECT_DOUBLE_EQ(p.unitWeight, 0.3);
    // A column without a field of its own can still be read through record.
    EXPECT_EQ(p.record.value(QStringLiteral("Spell")).toString(), "JLS");
}

TEST_P(PickerQueriesTest, CustomerSearchByKindSalesmanAndFilters)
{
    struct Case {
        CustomerPickerKind kind;
        CustomerCriteria criteria;
        QStringList expected;
    };
    using K = CustomerPickerKind;
    // In these criteria the second and third values filter by zone and customer type: only C002
    // has both 华南 and 零售. An empty salesman applies no filter. MultiSelect does not search the
    // mnemonic code but does search the mobile number, which NoteCustomer does not. In the last
    // case "acme" finds C001, which belongs to 张三, so the salesman 李四 leaves nothing.
    const QList<Case> cases = {
        {K::NoteCustomer, {}, {"C001", "C002", "c004"}}, // C003 is disabled
        {K::MultiSelect, {}, {"C001", "C002", "c004"}},
        {K::NoteCustomer, {"acme"}, {"C001"}},
        {K::NoteCustomer, {"bt"}, {"C002"}},          // mnemonic code
        {K::MultiSelect, {"bt"}, {}},                  // not searched here
        {K::MultiSelect, {"00000004"}, {"c004"}},      // mobile number
        {K::NoteCustomer, {"00000004"}, {}},
        {K::NoteCustomer, {"100%"}, {"C001"}},
        {K::NoteCustomer, {"A_1"}, {"C002"}},          // address, _ literal
        {K::NoteCustomer, {"钱"}, {"c004"}},           // contact
        {K::NoteCustomer, {"0755"}, {"C001", "C002"}}, // telephone
        {K::NoteCustomer, {"", "华南", "零售"}, {"C002"}},
        {K::NoteCustomer, {"", "", "", "张三"}, {"C001", "c004"}},
        {K::MultiSelect, {"acme", "", "", "李四"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(CustomerPickerStatement(c.kind, c.criteria, GetParam())), c.expected)
            << c.criteria.text.toStdString() << " " << c.criteria.salesman.toStdString();
    // The operator's name becomes the salesman filter only when the first argument is true.
    // Otherwise the empty result shows all customers.
    EXPECT_EQ(OwnCustomersSalesman(true, QStringLiteral("张三")), "张三");
    EXPECT_EQ(OwnCustomersSalesman(false, QStringLiteral("张三")), "");
}

QM_ON_BOTH_ENGINES(PickerQueriesTest);

// ---------------------------------------------------------------- no database

struct RecordingTarget : ProductPickerTarget {
    // When tracks is false, the tick does not decide anything and every choice appends, as on a
    // quotation.
    bool tracks = true;
    bool full = false; // refuses every product
    QStringList lines;
    bool tracksTicks() const override { return tracks; }
    bool containsProduct(const QString& code) const override { return lines.contains(code); }
    void removeProduct(const QString& code) override { lines.removeAll(code); }
    std::optional<PickRefusal> appendProduct(const PickedProduct& p) override
    {
        // A refusal leaves lines as they were, so the case can check that nothing was added.
        if (full)
            return PickRefusal{QStringLiteral("满了"), QStringLiteral("提示")};
        lines << p.code;
        return std::nullopt;
    }
};

TEST(ChooseProductTest, TickDecidesBetweenAddingAndTakingOff)
{
    struct Case {
        bool tracks;
        QStringList before;
        bool ticked;
        ChoiceWay way;
        ChoiceOutcome outcome;
        QStringList after;
        bool full = false;
    };
    using W = ChoiceWay;
    using O = ChoiceOutcome;
    // With tracking on, an unticked product is added unless containsProduct already finds it. A
    // ticked one is removed by any way except OkButton, which does nothing. The empty-lines
    // Removed case shows that removal does not look for the line first.
    const QList<Case> cases = {
        {true, {}, false, W::Other, O::Added, {"A"}},
        {true, {}, false, W::OkButton, O::Added, {"A"}},
        {true, {"A"}, false, W::Other, O::AlreadyThere, {"A"}},
        {true, {"A"}, false, W::OkButton, O::AlreadyThere, {"A"}},
        {true, {"B", "A"}, true, W::Other, O::Removed, {"B"}},
        {true, {"A"}, true, W::OkButton, O::Nothing, {"A"}},
        {true, {}, true, W::Other, O::Removed, {}}, // ticked in the database, not on this note
        {false, {"A"}, true, W::Other, O::Added, {"A", "A"}}, // quotations: every choice adds
        {true, {"B"}, false, W::Other, O::Refused, {"B"}, true}, // the target says why
        {true, {"B"}, false, W::OkButton, O::Refused, {"B"}, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh target, so lines from one case never carry into the next.
        RecordingTarget target;
        target.tracks = c.tracks;
        target.full = c.full;
        target.lines = c.before;
        // The target only looks at the code, so the other fields keep their defaults.
        PickedProduct p;
        p.code = QStringLiteral("A");
        EXPECT_EQ(ChooseProduct(target, p, c.ticked, c.way).outcome, c.outcome) << c.before.join(',').toStdString();
        EXPECT_EQ(target.lines, c.after);
    }
}

TEST(PickerTicksTest, StartsFromStoredChoiceAndRemembersByCodeWithoutCase)
{
    // With nothing set, the stored Choice value decides: -1 is ticked, 0 and null are not. A tick
    // that has been set wins over the stored value, and it is looked up by code without case, so
    // "a" overrides "A".
    PickerTicks ticks;
    EXPECT_TRUE(ticks.isTicked("A", -1));
    EXPECT_FALSE(ticks.isTicked("A", 0));
    EXPECT_FALSE(ticks.isTicked("A", QVariant()));
    ticks.setTicked("a", false);
    EXPECT_FALSE(ticks.isTicked("A", -1));
    ticks.setTicked("B", true);
    EXPECT_TRUE(ticks.isTicked("b", 0));
}

TEST(PickerBoxesTest, ReceiverNumbersAreAddedOnce)
{
    // Each number is trimmed, blanks are dropped, and a number already in the text is skipped.
    EXPECT_EQ(AppendReceiverNumbers("", {"138", "139"}), "138,139");
    EXPECT_EQ(AppendReceiverNumbers("138", {"138", " 139 ", ""}), "138,139");
    EXPECT_EQ(AppendReceiverNumbers("", {"  "}), "");
    // The same customer ticked in a second opening adds nothing.
    EXPECT_EQ(AppendReceiverNumbers(AppendReceiverNumbers("", {"138"}), {"138"}), "138");
    // The existing text is kept as it is: its trailing comma plus the joining comma leave an empty
    // field.
    EXPECT_EQ(AppendReceiverNumbers("137,", {"138"}), "137,,138");
}

TEST(PickerBoxesTest, CustomerCodesAreQuotedAndAddedOnce)
{
    // Each new code is wrapped in single quotes and joined with commas. The duplicate check strips
    // the quotes, so a bare C1 already counts as 'C1'.
    EXPECT_EQ(AppendQuotedCodes("", {"C1", "C2"}), "'C1','C2'");
    EXPECT_EQ(AppendQuotedCodes("'C1'", {"C1", "C3"}), "'C1','C3'");
    EXPECT_EQ(AppendQuotedCodes("C1", {"C1"}), "C1"); // quotes ignored when comparing
}

} // namespace
