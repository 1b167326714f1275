#include "FillFixture.h"

#include "notes/NoteDraft.h"
#include "notes/PriceSources.h"
#include "notes/ProductFill.h"

#include <QSqlQuery>

namespace qm {
namespace {

class ProductFillTest : public test::FillTest {
protected:
    void SetUp() override
    {
        FillTest::SetUp();
        product(QStringLiteral("P1"), QStringLiteral("钢管"), 10, QStringLiteral("6901"), true,
                QStringLiteral("2.5"), 1.5);
        product(QStringLiteral("P2"), QStringLiteral("角铁"), 4, QStringLiteral("6902"));
        product(QStringLiteral("P3"), QStringLiteral("旧件"), 3, QStringLiteral("6903"), false);
        customer(QStringLiteral("C1"), QStringLiteral("甲公司"));
        customer(QStringLiteral("O'N%_"), QStringLiteral("乙公司"));
    }
    double price(PriceSource source, const QString& customerCode, const QString& productCode = QStringLiteral("P1"))
    {
        return LinePriceBySource(*db, source, customerCode, productCode, 10);
    }
};

struct FocusRecorder : NoteDraftObserver {
    QStringList focused;
    void focusColumnAfter(const QString& column) override { focused << column; }
};

TEST_P(ProductFillTest, EachPriceSourceFallsBackToTheUnifiedPrice)
{
    for (PriceSource source : {PriceSource::Unified, PriceSource::LastToCustomer, PriceSource::LastToAnybody,
                               PriceSource::CustomerQuotation})
        EXPECT_EQ(price(source, QStringLiteral("C1")), 10) << int(source);
    EXPECT_EQ(PriceSourceFromSetting(7), PriceSource::Unified);
    EXPECT_TRUE(PriceSourceStatement(PriceSource::Unified).isEmpty());
}

TEST_P(ProductFillTest, LastPricesTakeTheLineEnteredLast)
{
    note(QStringLiteral("A1"), QStringLiteral("C1"), {}, {}, /*void*/ true);
    line(QStringLiteral("A1"), QStringLiteral("P1"), 9.5);
    EXPECT_EQ(price(PriceSource::LastToCustomer, QStringLiteral("C1")), 9.5); // even from a void note
    EXPECT_EQ(price(PriceSource::LastToCustomer, QStringLiteral("c1")), 9.5); // codes compare without case
    EXPECT_EQ(price(PriceSource::LastToCustomer, QStringLiteral("O'N%_")), 10);
    EXPECT_EQ(price(PriceSource::LastToAnybody, QStringLiteral("O'N%_")), 9.5);

    // An older delivery date entered later still counts as the last price.
    note(QStringLiteral("A2"), QStringLiteral("O'N%_"), {}, {}, false, QDate(2020, 1, 1));
    line(QStringLiteral("A2"), QStringLiteral("P1"), 8);
    line(QStringLiteral("A2"), QStringLiteral("P2"), 3);
    EXPECT_EQ(price(PriceSource::LastToAnybody, QStringLiteral("C1")), 8);
    EXPECT_EQ(price(PriceSource::LastToCustomer, QStringLiteral("C1")), 9.5);
    EXPECT_EQ(price(PriceSource::LastToCustomer, QStringLiteral("O'N%_")), 8);

    // A line without a price gives 0, not the unified price.
    line(QStringLiteral("A2"), QStringLiteral("P1"), QVariant());
    EXPECT_EQ(price(PriceSource::LastToAnybody, QStringLiteral("C1")), 0);
    // A line whose note is gone is no earlier sale.
    line(QStringLiteral("GONE"), QStringLiteral("P1"), 1);
    EXPECT_EQ(price(PriceSource::LastToAnybody, QStringLiteral("C1")), 0);
}

TEST_P(ProductFillTest, QuotationTakesTheNewestOfTheCustomer)
{
    quotation(QStringLiteral("C1"), QStringLiteral("P1"), 7);
    quotation(QStringLiteral("C1"), QStringLiteral("P1"), 6.5);
    quotation(QStringLiteral("C1"), QStringLiteral("P2"), 1);
    EXPECT_EQ(price(PriceSource::CustomerQuotation, QStringLiteral("C1")), 6.5);
    EXPECT_EQ(price(PriceSource::CustomerQuotation, QStringLiteral("O'N%_")), 10); // no quotation
}

TEST_P(ProductFillTest, LastPriceStatementsUseIndexes)
{
    // With 200 000 notes a full scan of the lines would make every product choice wait.
    const bool pg = GetParam() == Engine::PostgreSQL;
    if (pg)
        db->exec(QStringLiteral("SET enable_seqscan = off")); // the tiny fixture would make a scan cheapest
    for (PriceSource source : {PriceSource::LastToCustomer, PriceSource::LastToAnybody}) {
        // EXPLAIN cannot be prepared on PostgreSQL: the test's own constants go in as text.
        QString sql = PriceSourceStatement(source);
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("'P1'"));
        sql.replace(QLatin1Char('?'), QStringLiteral("'C1'"));
        QSqlQuery q(db->handle());
        ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN ") + (pg ? QString() : QStringLiteral("QUERY PLAN ")) + sql));
        QStringList steps;
        while (q.next())
            steps << q.value(pg ? 0 : 3).toString();
        ASSERT_FALSE(steps.isEmpty());
        const QString plan = steps.join(QStringLiteral(" | "));
        EXPECT_TRUE(plan.contains(QStringLiteral("Index"), Qt::CaseInsensitive)) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("Seq Scan"))) << plan.toStdString();
        for (const QString& step : steps)
            EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN"))) << plan.toStdString();
    }
}

TEST_P(ProductFillTest, FillByCodeCopiesTheProductWithItsRulesSuspended)
{
    NoteSettings settings;
    settings.totalMode = 1; // quantity × price × discount
    NoteDraft draft(settings);
    FocusRecorder focus;
    draft.setObserver(&focus);
    draft.setEditing(true);
    ASSERT_FALSE(draft.appendLine());
    note(QStringLiteral("A1"), QStringLiteral("C1"));
    line(QStringLiteral("A1"), QStringLiteral("P1"), 9.5);

    const ProductList products = ProductList::loadAll(*db);
    const ProductFillResult r = EnterProductCode(draft, products, QStringLiteral("p1"),
                                                 {*db, PriceSource::LastToCustomer, QStringLiteral("C1"), QStringLiteral("2")});
    EXPECT_TRUE(r.filled);
    EXPECT_TRUE(r.focusColumn.isEmpty());
    const NoteLine& l = *draft.currentLine();
    EXPECT_EQ(l.text(QStringLiteral("itemcode")), QStringLiteral("p1")); // the typed code stays
    EXPECT_EQ(l.text(QStringLiteral("itemname")), QStringLiteral("钢管"));
    EXPECT_EQ(l.text(QStringLiteral("spec")), QStringLiteral("2.5"));
    EXPECT_EQ(l.text(QStringLiteral("color")), QStringLiteral("红"));
    EXPECT_EQ(l.text(QStringLiteral("unit")), QStringLiteral("个"));
    EXPECT_EQ(l.text(QStringLiteral("TypeName")), QStringLiteral("五金"));
    EXPECT_EQ(l.number(QStringLiteral("price")), 9.5);
    EXPECT_EQ(l.number(QStringLiteral("zk")), 100);
    EXPECT_EQ(l.number(QStringLiteral("cbj")), 2.5);
    EXPECT_EQ(l.number(QStringLiteral("UnitWeight")), 1.5);
    EXPECT_EQ(l.number(QStringLiteral("countt")), 2);
    EXPECT_EQ(l.number(QStringLiteral("money")), 19);
    EXPECT_EQ(l.number(QStringLiteral("cb")), 5);
    EXPECT_TRUE(focus.focused.isEmpty()); // the price rule did not run
    EXPECT_TRUE(draft.isLineInEdit());

    // Restored afterwards: a typed price recalculates and moves on.
    draft.storeLineField(QStringLiteral("price"), 3);
    EXPECT_EQ(draft.currentLine()->number(QStringLiteral("money")), 6);
    EXPECT_EQ(focus.focused, QStringList{QStringLiteral("price")});
    EXPECT_FALSE(draft.isRuleSuspended(QStringLiteral("price")));
}

TEST_P(ProductFillTest, EmptyDefaultQuantityLeavesTheQuantityToTheOperator)
{
    NoteSettings settings;
    settings.totalMode = 1;
    NoteDraft draft(settings);
    draft.setEditing(true);
    ASSERT_FALSE(draft.appendLine());
    const ProductList products = ProductList::loadAll(*db);
    const ProductFillResult r =
        EnterProductName(draft, products, QStringLiteral("角铁"), {*db, PriceSource::Unified, {}, QStringLiteral(" ")});
    EXPECT_TRUE(r.filled);
    EXPECT_EQ(r.focusColumn, QStringLiteral("countt"));
    EXPECT_EQ(draft.currentLine()->text(QStringLiteral("itemcode")), QStringLiteral("P2"));
    EXPECT_EQ(draft.currentLine()->number(QStringLiteral("price")), 4);
    EXPECT_TRUE(draft.currentLine()->isEmpty(QStringLiteral("countt")));
    EXPECT_TRUE(draft.currentLine()->isEmpty(QStringLiteral("money")));
}

TEST_P(ProductFillTest, UnknownCodeFillsNothingAndANewNameStartsClean)
{
    NoteSettings settings;
    settings.totalMode = 1;
    NoteDraft draft(settings);
    draft.setEditing(true);
    ASSERT_FALSE(draft.appendLine());
    const ProductList products = ProductList::loadAll(*db);
    const ProductFillContext context{*db, PriceSource::Unified, {}, QStringLiteral("5")};

    EXPECT_FALSE(EnterProductCode(draft, products, QStringLiteral("NOPE"), context).filled);
    EXPECT_EQ(draft.currentLine()->text(QStringLiteral("itemcode")), QStringLiteral("NOPE"));
    EXPECT_TRUE(draft.currentLine()->isEmpty(QStringLiteral("itemname")));
    EXPECT_TRUE(draft.currentLine()->isEmpty(QStringLiteral("price")));

    // A disabled product is not in the list: its name is a new product.
    draft.storeLineField(QStringLiteral("price"), 7);
    EXPECT_FALSE(EnterProductName(draft, products, QStringLiteral("旧件"), context).filled);
    const NoteLine& l = *draft.currentLine();
    EXPECT_EQ(l.text(QStringLiteral("itemname")), QStringLiteral("旧件"));
    EXPECT_EQ(l.number(QStringLiteral("zk")), 100);
    EXPECT_EQ(l.number(QStringLiteral("cbj")), 0);
    EXPECT_EQ(l.number(QStringLiteral("price")), 0);
    EXPECT_EQ(l.number(QStringLiteral("countt")), 1);
    EXPECT_EQ(l.number(QStringLiteral("money")), 0);
    EXPECT_FALSE(l.isEmpty(QStringLiteral("money")));
}

TEST_P(ProductFillTest, BarcodeAppendsAndPostsOneLinePerProduct)
{
    NoteSettings settings;
    settings.totalMode = 1;
    settings.allowEmptyPrice = false; // the line checks are off while scanning
    NoteDraft draft(settings);
    draft.setEditing(true);
    ASSERT_FALSE(draft.appendLine());
    draft.storeLineField(QStringLiteral("itemname"), QStringLiteral("手写"));
    const ProductFillContext context{*db, PriceSource::Unified, {}, QString()};

    BarcodeResult r = EnterBarcode(draft, QStringLiteral("6901"), QStringLiteral("产品"), context);
    ASSERT_FALSE(r.message);
    EXPECT_TRUE(r.fill.filled);
    EXPECT_TRUE(r.fill.clearBarcode);
    EXPECT_EQ(r.fill.focusColumn, QStringLiteral("countt"));
    ASSERT_EQ(draft.lineCount(), 2);
    EXPECT_EQ(draft.currentRow(), 1);
    EXPECT_FALSE(draft.isLineInEdit()); // posted
    EXPECT_EQ(draft.currentLine()->number(QStringLiteral("countt")), 1);
    EXPECT_EQ(draft.header().number(QStringLiteral("Total")), 10);

    // The same product again: refused, the line keeps its quantity.
    draft.storeLineField(QStringLiteral("countt"), 4);
    draft.postLine();
    r = EnterBarcode(draft, QStringLiteral("6901"), QStringLiteral("商品"), context);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->text, QStringLiteral("当前表格已存在该商品。"));
    EXPECT_EQ(r.message->caption, QStringLiteral("提示"));
    EXPECT_FALSE(r.message->warning);
    EXPECT_EQ(draft.lineCount(), 2);
    EXPECT_EQ(draft.currentLine()->number(QStringLiteral("countt")), 4);

    r = EnterBarcode(draft, QStringLiteral("0000"), QStringLiteral("产品"), context);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->text, QStringLiteral("该条形码不存在！"));
    EXPECT_EQ(r.message->caption, QStringLiteral("提示"));

    r = EnterBarcode(draft, QStringLiteral("6903"), QStringLiteral("产品"), context);
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->text, QStringLiteral("该产品已被停用！"));
    EXPECT_EQ(r.message->caption, QStringLiteral("注意"));
    EXPECT_TRUE(r.message->warning);
    EXPECT_EQ(draft.lineCount(), 2);

    draft.setEditing(false);
    EXPECT_FALSE(EnterBarcode(draft, QStringLiteral("6902"), QStringLiteral("产品"), context).fill.filled);
    EXPECT_EQ(draft.lineCount(), 2);
}

TEST_P(ProductFillTest, ScanningFromAnUntouchedNewLineDropsIt)
{
    NoteDraft draft;
    draft.setEditing(true);
    ASSERT_FALSE(draft.appendLine());
    const BarcodeResult r =
        EnterBarcode(draft, QStringLiteral("6902"), QStringLiteral("产品"), {*db, PriceSource::Unified, {}, QString()});
    ASSERT_TRUE(r.fill.filled);
    ASSERT_EQ(draft.lineCount(), 1);
    EXPECT_EQ(draft.currentLine()->text(QStringLiteral("itemcode")), QStringLiteral("P2"));
    EXPECT_EQ(draft.pendingLineChanges().inserted.size(), 1u);
}

TEST_P(ProductFillTest, ScannedLineTakesItsWeightFromTheSpecification)
{
    NoteSettings settings;
    settings.weightMode = 1; // weight = specification
    settings.totalMode = 2;  // weight × price × discount
    NoteDraft draft(settings);
    draft.setEditing(true);
    const BarcodeResult r =
        EnterBarcode(draft, QStringLiteral("6901"), QStringLiteral("产品"), {*db, PriceSource::Unified, {}, QStringLiteral("3")});
    ASSERT_TRUE(r.fill.filled);
    EXPECT_EQ(draft.currentLine()->number(QStringLiteral("Weight")), 2.5);
    EXPECT_EQ(draft.currentLine()->number(QStringLiteral("countt")), 3);
    EXPECT_EQ(draft.currentLine()->number(QStringLiteral("money")), 25);
}

TEST_P(ProductFillTest, ScanningRespectsTheLineLimit)
{
    NoteSettings settings;
    settings.maxLines = 1;
    NoteDraft draft(settings);
    draft.setEditing(true);
    const ProductFillContext context{*db, PriceSource::Unified, {}, QString()};
    ASSERT_TRUE(EnterBarcode(draft, QStringLiteral("6901"), QStringLiteral("产品"), context).fill.filled);
    const BarcodeResult r = EnterBarcode(draft, QStringLiteral("6902"), QStringLiteral("产品"), context);
    EXPECT_FALSE(r.fill.filled);
    EXPECT_TRUE(r.fill.refusal);
    EXPECT_EQ(draft.lineCount(), 1);
}

TEST_P(ProductFillTest, PriceHistoryListsThePeriodAndTheCustomer)
{
    note(QStringLiteral("A1"), QStringLiteral("C1"), {}, {}, false, QDate(2026, 12, 1));
    line(QStringLiteral("A1"), QStringLiteral("P1"), 9.5, 3);
    line(QStringLiteral("A1"), QStringLiteral("P2"), 4);
    note(QStringLiteral("A2"), QStringLiteral("O'N%_"), {}, {}, false, QDate(2026, 12, 31)); // late on the last day
    line(QStringLiteral("A2"), QStringLiteral("P1"), 8);
    note(QStringLiteral("A3"), QStringLiteral("C1"), {}, {}, false, QDate(2026, 11, 30));
    line(QStringLiteral("A3"), QStringLiteral("P1"), 7);

    PriceHistoryQuery q = InitialPriceHistoryQuery(QStringLiteral("P1"), QStringLiteral(" C1 "), QDate(2026, 12, 13));
    EXPECT_EQ(q.from, QDate(2026, 12, 1));
    EXPECT_EQ(q.to, QDate(2026, 12, 31));
    EXPECT_TRUE(q.currentCustomer);
    q.customerCode = QStringLiteral("C1");
    std::vector<PriceHistoryRow> rows = PriceHistory(*db, q);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].clientName, QStringLiteral("客户C1"));
    EXPECT_EQ(rows[0].price.toDouble(), 9.5);
    EXPECT_EQ(rows[0].countt.toDouble(), 3);
    EXPECT_EQ(rows[0].orderDate, QDateTime(QDate(2026, 12, 1), QTime(15, 30)));

    // An empty customer box: the option is hidden and every customer is listed.
    q = InitialPriceHistoryQuery(QStringLiteral("P1"), QStringLiteral("  "), QDate(2026, 12, 13));
    EXPECT_FALSE(q.currentCustomer);
    EXPECT_FALSE(CustomerOptionVisible(QStringLiteral("  ")));
    EXPECT_EQ(PriceHistory(*db, q).size(), 2u);
    q.wholePeriod = true;
    EXPECT_EQ(PriceHistory(*db, q).size(), 3u);
    EXPECT_EQ(PriceHistoryCaption(QStringLiteral("钢管")), QStringLiteral("历史价格选择 - 钢管"));
}

TEST_P(ProductFillTest, ChosenHistoryPriceRecalculatesTheLine)
{
    NoteSettings settings;
    settings.totalMode = 1;
    NoteDraft draft(settings);
    FocusRecorder focus;
    draft.setObserver(&focus);
    draft.setEditing(true);
    ASSERT_FALSE(draft.appendLine());
    EXPECT_FALSE(CanOpenPriceHistory(draft)); // no product name yet
    draft.storeLineField(QStringLiteral("itemname"), QStringLiteral("钢管"));
    draft.storeLineField(QStringLiteral("countt"), 2);
    draft.postLine();
    ASSERT_TRUE(CanOpenPriceHistory(draft));

    PriceHistoryRow row;
    row.price = 8.5;
    ASSERT_TRUE(TakeHistoryPrice(draft, row));
    EXPECT_TRUE(draft.isLineInEdit());
    EXPECT_EQ(draft.currentLine()->number(QStringLiteral("money")), 17);
    EXPECT_EQ(focus.focused, QStringList{QStringLiteral("price")});
    draft.setEditing(false);
    EXPECT_FALSE(CanOpenPriceHistory(draft));
}

QM_ON_BOTH_ENGINES(ProductFillTest);

} // namespace
} // namespace qm
