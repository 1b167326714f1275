/*
 * Checks how a chosen customer fills a note draft's header, how salesman and remark are picked by
 * a numbered source, and how the customer list is filtered and searched. It also checks how the
 * product list is scoped by the customer's earlier notes and how pick-list values are remembered.
 * The last tests cover products and customers that are created or updated when a line is posted or
 * a note is saved. Each test starts from the fixture's three seeded customers and a draft in
 * editing mode, and QM_ON_BOTH_ENGINES runs every test once per database engine.
 */
#include "FillFixture.h"

#include "core/PinyinInitials.h"
#include "notes/CustomerFill.h"
#include "notes/NoteDraft.h"
#include "notes/NoteFillSettings.h"
#include "notes/NoteMemory.h"
#include "notes/ProductFill.h"
#include "security/OperatorSession.h"
#include "store/BillNumbering.h"
#include "store/SessionSettings.h"
#include "store/Settings.h"

#include <QSqlQuery>
#include <algorithm>

namespace qm {
namespace {

// Adds a per-test draft and fill settings to the shared fixture, plus helpers that read a customer
// back from the client table and normalise product lists for comparison.
class CustomerFillTest : public test::FillTest {
protected:
    void SetUp() override
    {
        FillTest::SetUp();
        // Stops before seeding when the base setup skipped the engine or failed, so no inserts run
        // against a database that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        customer(QStringLiteral("C1"), QStringLiteral("甲公司"), QStringLiteral("王五"), QStringLiteral("月底对账"));
        // C2 has no memo, so a remark taken from the customer's memo comes out empty for it.
        customer(QStringLiteral("C2"), QStringLiteral("乙公司"), QStringLiteral("赵六"));
        // C9 is inactive but has the same salesman as C1; the customer-list test relies on it
        // being left out even when filtering by that salesman.
        customer(QStringLiteral("C9"), QStringLiteral("停用公司"), QStringLiteral("王五"), {}, false);
        // FillCustomer refuses a draft that is not editing, as the last step of the header test
        // shows, so every test starts in editing mode.
        draft.setEditing(true);
    }
    // Selects by exact code. EXPECT_TRUE only records a failure when no row exists, and the record
    // is still converted, so a missing code shows up as an assertion failure, not a crash.
    CustomerRow row(const QString& code)
    {
        QSqlQuery q = db->query(QStringLiteral("SELECT * FROM client WHERE code = ?"), {code});
        EXPECT_TRUE(q.next());
        return CustomerRow::fromRecord(q.record());
    }
    QString header(const char* column) const { return draft.header().text(QLatin1String(column)); }
    // Sorts the codes so that comparisons do not depend on the order in which a query returns
    // rows.
    QStringList codes(const ProductList& list) const
    {
        QStringList out;
        for (const ProductRow& p : list.rows())
            out << p.code;
        std::sort(out.begin(), out.end());
        return out;
    }

    NoteDraft draft;
    // Default-constructed, so every remember switch is off; PickListRemembered is false for every
    // field on a default NoteFillSettings.
    NoteFillSettings settings;
};

// Builds NoteFillSettings from the settings table, except for the price source, which comes from
// the session snapshot.
TEST_P(CustomerFillTest, SettingsAreReadFromTheTableAndThePriceSourceFromTheSnapshot)
{
    Settings table(*db);
    table.setMany({{1011, "3"}, {1091, "2"}, {1092, "1"}, {1160, "0"}, {1072, ""}, {1102, "Y"}, {1106, "y"},
                   {1176, "Y"}, {1065, "N"}});
    SessionSettings session;
    // The session snapshot is taken here, so later table writes do not reach it.
    session.load(table);
    table.set(1011, "2"); // after login: the snapshot keeps "3"
    // Every field except priceSource reflects the table as it is now. priceSource is 3 and not the
    // 2 written afterwards.
    const NoteFillSettings s = NoteFillSettings::load(table, session);
    EXPECT_EQ(s.priceSource, 3);
    EXPECT_EQ(s.salesmanSource, 2);
    EXPECT_EQ(s.remarkSource, 1);
    EXPECT_EQ(s.productScope, 0);
    // An empty stored value gives an empty default quantity, not a zero.
    EXPECT_TRUE(s.defaultQuantity.isEmpty());
    EXPECT_TRUE(s.rememberCarNumber);
    EXPECT_FALSE(s.rememberColor); // only exactly "Y"
    EXPECT_TRUE(s.rememberDriver);
    EXPECT_FALSE(s.rememberCustomer);
    EXPECT_FALSE(s.updateCustomer);
}

// With remarkSource 3 the remark is taken from the customer's memo (see the source cases below),
// so the fill sets bz to the memo.
TEST_P(CustomerFillTest, FillCopiesTheCustomerIntoTheHeader)
{
    settings.remarkSource = 3;
    // The box that chose holds only what was typed to find the customer.
    draft.storeHeaderField(QStringLiteral("clientcode"), QStringLiteral("c"));
    // The header values come from the fixture's client row. Address is the name plus the fixed
    // suffix, payment comes from the simple column, postname from postcode and handman from ywgd.
    ASSERT_TRUE(FillCustomer(draft, *db, row(QStringLiteral("C1")), settings));
    EXPECT_EQ(header("clientcode"), QStringLiteral("C1"));
    EXPECT_EQ(header("clientname"), QStringLiteral("甲公司"));
    EXPECT_EQ(header("address"), QStringLiteral("甲公司路1号"));
    EXPECT_EQ(header("contactman"), QStringLiteral("李四"));
    EXPECT_EQ(header("tel"), QStringLiteral("0571-1"));
    EXPECT_EQ(header("payment"), QStringLiteral("月结"));
    EXPECT_EQ(header("postname"), QStringLiteral("顺丰"));
    EXPECT_EQ(header("CarNumber"), QStringLiteral("浙A1"));
    EXPECT_EQ(header("handman"), QStringLiteral("王五"));
    EXPECT_EQ(header("bz"), QStringLiteral("月底对账"));
    // Filling the salesman from the customer leaves the draft's handman rule active.
    EXPECT_FALSE(draft.isRuleSuspended(QStringLiteral("handman")));

    // Keyed by name the code is filled; the customer's empty memo empties the remark.
    draft.storeHeaderField(QStringLiteral("clientname"), QStringLiteral("乙"));
    // C2's salesman replaces C1's in handman.
    ASSERT_TRUE(FillCustomer(draft, *db, row(QStringLiteral("C2")), settings));
    EXPECT_EQ(header("clientcode"), QStringLiteral("C2"));
    EXPECT_EQ(header("clientname"), QStringLiteral("乙公司"));
    EXPECT_EQ(header("handman"), QStringLiteral("赵六"));
    EXPECT_TRUE(header("bz").isEmpty());

    draft.setEditing(false);
    // Once editing is off the fill returns false and the header still holds the previous customer.
    EXPECT_FALSE(FillCustomer(draft, *db, row(QStringLiteral("C1")), settings));
    EXPECT_EQ(header("clientcode"), QStringLiteral("C2"));
}

// Calls SalesmanBySource and RemarkBySource directly for each source number, then through
// FillCustomer, against customers with and without earlier notes.
TEST_P(CustomerFillTest, SalesmanAndRemarkFollowTheirSources)
{
    const CustomerRow c1 = row(QStringLiteral("C1"));
    const CustomerRow c2 = row(QStringLiteral("C2"));
    // No earlier note: the customer's salesman, and the remark stays.
    EXPECT_EQ(SalesmanBySource(*db, c1, 1), QStringLiteral("王五"));
    EXPECT_EQ(SalesmanBySource(*db, c1, 2), QStringLiteral("王五"));
    EXPECT_FALSE(RemarkBySource(*db, c1, 1));
    EXPECT_FALSE(RemarkBySource(*db, c1, 2));

    note(QStringLiteral("A1"), QStringLiteral("C1"), QString(), QStringLiteral("上次备注"));
    // A2 is void (zf -1). Source 2 still picks it, while source 1 for C1 only looks at C1's own
    // note A1.
    note(QStringLiteral("A2"), QStringLiteral("C2"), QStringLiteral("孙七"), QStringLiteral("乙的备注"), true);
    // Each case gives a source, a customer, the expected salesman and the expected remark;
    // std::nullopt means no remark is imposed.
    struct Case {
        int source;
        const CustomerRow* customer;
        QString salesman;
        std::optional<QString> remark;
    } cases[] = {
        {0, &c1, QStringLiteral("王五"), std::nullopt},
        {1, &c1, QString(), QStringLiteral("上次备注")}, // the last note's salesman, even when empty
        {2, &c1, QStringLiteral("孙七"), QStringLiteral("乙的备注")}, // anybody's last note, void or not
        {3, &c1, QStringLiteral("王五"), QStringLiteral("月底对账")},
        {1, &c2, QStringLiteral("孙七"), QStringLiteral("乙的备注")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // For source 3 the expected salesman is read from the row's ywgd, not from the case, so
        // that case's salesman field is not used.
        EXPECT_EQ(SalesmanBySource(*db, *c.customer, c.source), c.source == 3 ? c.customer->ywgd : c.salesman);
        EXPECT_EQ(RemarkBySource(*db, *c.customer, c.source), c.remark);
    }

    // A remark source without a value leaves what the operator typed.
    settings.salesmanSource = 1;
    settings.remarkSource = 1;
    draft.storeHeaderField(QStringLiteral("bz"), QStringLiteral("手写"));
    ASSERT_TRUE(FillCustomer(draft, *db, row(QStringLiteral("C2")), settings));
    EXPECT_EQ(header("bz"), QStringLiteral("乙的备注"));
    // C3 is added with no notes, so its remark source has no value and the salesman falls back to
    // the customer's own.
    customer(QStringLiteral("C3"), QStringLiteral("丙"), QStringLiteral("钱八"));
    draft.storeHeaderField(QStringLiteral("bz"), QStringLiteral("手写"));
    ASSERT_TRUE(FillCustomer(draft, *db, row(QStringLiteral("C3")), settings));
    EXPECT_EQ(header("bz"), QStringLiteral("手写"));
    EXPECT_EQ(header("handman"), QStringLiteral("钱八"));
}

// LoadCustomerList returns active customers only. With lookSell set it keeps only those whose
// salesman equals the operator's name, so the inactive C9 never appears.
TEST_P(CustomerFillTest, CustomerListShowsActiveCustomersAndOnlyTheOperatorsOwn)
{
    OperatorSession session;
    session.name = QStringLiteral("王五");
    EXPECT_EQ(LoadCustomerList(*db, session).size(), 2u);
    session.lookSell = true;
    const std::vector<CustomerRow> own = LoadCustomerList(*db, session);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].code, QStringLiteral("C1"));
    EXPECT_EQ(own[0].memo, QStringLiteral("月底对账"));
    // Code lookup ignores case ("c1" finds C1). A code that is not in the filtered list gives
    // nullptr, even though C2 exists in the table.
    EXPECT_EQ(FindCustomerByCode(own, QStringLiteral("c1")), &own[0]);
    EXPECT_EQ(FindCustomerByName(own, QStringLiteral("甲公司")), &own[0]);
    EXPECT_EQ(FindCustomerByCode(own, QStringLiteral("C2")), nullptr);
}

// Seeds P1 (unit weight 0.5), P2 and the inactive P3. C1's note A1 has P1 twice and P3, and C2's
// note A2 has P2.
TEST_P(CustomerFillTest, ProductScopeFollowsTheCustomersNotes)
{
    product(QStringLiteral("P1"), QStringLiteral("钢管"), 10, {}, true, {}, 0.5);
    product(QStringLiteral("P2"), QStringLiteral("角铁"), 4);
    product(QStringLiteral("P3"), QStringLiteral("旧件"), 3, {}, false);
    note(QStringLiteral("A1"), QStringLiteral("C1"));
    line(QStringLiteral("A1"), QStringLiteral("P1"), 9);
    line(QStringLiteral("A1"), QStringLiteral("P3"), 3);
    line(QStringLiteral("A1"), QStringLiteral("P1"), 9);
    note(QStringLiteral("A2"), QStringLiteral("C2"));
    line(QStringLiteral("A2"), QStringLiteral("P2"), 4);

    const QStringList all{QStringLiteral("P1"), QStringLiteral("P2")};
    // loadAll lists active products only, so P3 is missing.
    EXPECT_EQ(codes(ProductList::loadAll(*db)), all);
    EXPECT_EQ(codes(ProductList::load(*db, ProductScopeFromSetting(1), QStringLiteral("C1"))), all);
    // An out-of-range scope such as 9 behaves like the full list.
    EXPECT_EQ(codes(ApplyProductScope(*db, 9, QStringLiteral("C1"))), all);
    EXPECT_EQ(codes(ApplyProductScope(*db, 2, QStringLiteral("C2"))), QStringList{QStringLiteral("P2")});
    // The customer's products, disabled ones too, each once, with the unit weight.
    const ProductList bought = ProductList::load(*db, ProductScope::CustomerProducts, QStringLiteral("C1"));
    // P1 appears once although A1 holds it on two lines, and the inactive P3 is included because
    // C1 bought it.
    EXPECT_EQ(codes(bought), (QStringList{QStringLiteral("P1"), QStringLiteral("P3")}));
    ASSERT_TRUE(bought.findByName(QStringLiteral("钢管")));
    EXPECT_EQ(bought.findByName(QStringLiteral("钢管"))->unitWeight.toDouble(), 0.5);
    // Code lookup in the list ignores case. tysj is the product's stored value (10), not the line
    // price (9).
    EXPECT_EQ(bought.findByCode(QStringLiteral("p1"))->tysj, 10);
    // The latest line is C2's: C1's latest-note list is empty, C2's holds its note.
    EXPECT_TRUE(ProductList::load(*db, ProductScope::LatestNote, QStringLiteral("C1")).rows().empty());
    EXPECT_EQ(codes(ProductList::load(*db, ProductScope::LatestNote, QStringLiteral("C2"))),
              QStringList{QStringLiteral("P2")});
    // A customer code containing % matches nothing, so the code is compared as a literal and not
    // as a LIKE pattern.
    EXPECT_TRUE(ProductList::load(*db, ProductScope::CustomerProducts, QStringLiteral("C%")).rows().empty());
}

// RememberPickValue adds a typed value to its pick list in the options table. It returns true only
// when a row was inserted.
TEST_P(CustomerFillTest, PickListValuesAreAddedOnce)
{
    // Counts the options rows of one list type, so each insert can be checked as exactly one row.
    const auto rows = [&](const QString& type) {
        return count(QStringLiteral("SELECT COUNT(*) FROM options WHERE a_type = ?"), {type});
    };
    const int before = rows(QStringLiteral("送货车号"));
    EXPECT_FALSE(RememberPickValue(*db, PickListField::CarNumber, QStringLiteral("浙B123"), settings)); // switch off
    settings.rememberCarNumber = true;
    settings.rememberColor = true;
    // A value that is blank after trimming is never stored.
    EXPECT_FALSE(RememberPickValue(*db, PickListField::CarNumber, QStringLiteral("   "), settings));
    EXPECT_TRUE(RememberPickValue(*db, PickListField::CarNumber, QStringLiteral("浙b123"), settings));
    // The duplicate check ignores case, so only the first spelling is inserted.
    EXPECT_FALSE(RememberPickValue(*db, PickListField::CarNumber, QStringLiteral("浙B123"), settings)); // case
    EXPECT_EQ(rows(QStringLiteral("送货车号")), before + 1);
    // The same text is a new value of another list.
    EXPECT_TRUE(RememberPickValue(*db, PickListField::Color, QStringLiteral("浙b123"), settings));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM options WHERE a_name = ? AND a_type = '颜色'"),
                    {QStringLiteral("浙b123")}),
              1);
    EXPECT_FALSE(RememberPickValue(*db, PickListField::Unit, QStringLiteral("吨"), settings)); // 1109 off

    // Maps each field to its options type and its note column; the loop checks both names and the
    // remember switch for every field.
    const struct {
        PickListField field;
        const char* type;
        const char* column;
    } fields[] = {{PickListField::CarNumber, "送货车号", "CarNumber"}, {PickListField::Salesman, "业务员", "handman"},
                  {PickListField::Payment, "付款方式", "payment"},     {PickListField::Carrier, "托运公司", "postname"},
                  {PickListField::Driver, "送货司机", "Driver"},       {PickListField::Unit, "单位", "unit"},
                  {PickListField::Color, "颜色", "color"}};
    NoteFillSettings on;
    on.rememberCarNumber = on.rememberSalesman = on.rememberPayment = on.rememberCarrier = on.rememberDriver =
        on.rememberUnit = on.rememberColor = true;
    for (const auto& f : fields) {
        SCOPED_TRACE(f.type);
        EXPECT_EQ(PickListType(f.field), QString::fromUtf8(f.type));
        EXPECT_EQ(PickListColumn(f.field), QLatin1String(f.column));
        EXPECT_TRUE(PickListRemembered(f.field, on));
        EXPECT_FALSE(PickListRemembered(f.field, NoteFillSettings{}));
        // The value holds a quote and the LIKE wildcards % and _. Its upper-cased repeat must
        // still be found as a duplicate and not inserted a second time.
        EXPECT_TRUE(RememberPickValue(*db, f.field, QStringLiteral("it's 100%_"), on));
        EXPECT_FALSE(RememberPickValue(*db, f.field, QStringLiteral("IT'S 100%_"), on));
    }
}

// Posting a line remembers its product, as the note window wires it.
struct ProductMemoryObserver : NoteDraftObserver {
    Database* db = nullptr;
    NoteDraft* draft = nullptr;
    NoteFillSettings settings;
    QString created;
    void rememberProduct() override { created = RememberProduct(*db, *draft, settings); }
};

// Posting a line whose product is unknown adds it to itemcode under the next product number, but
// only while rememberProduct is on.
TEST_P(CustomerFillTest, NewProductIsRememberedWithTheNextNumber)
{
    product(QStringLiteral("P1"), QStringLiteral("钢管"), 10);
    ProductMemoryObserver memory;
    memory.db = db.get();
    memory.draft = &draft;
    draft.setObserver(&memory);

    // Off: nothing is created.
    ASSERT_FALSE(draft.appendLine());
    draft.storeLineField(QStringLiteral("itemname"), QStringLiteral("新品"));
    ASSERT_TRUE(draft.postLine().posted);
    EXPECT_TRUE(memory.created.isEmpty());
    // Only the seeded P1 exists; the posted name was not stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM itemcode")), 1);

    memory.settings.rememberProduct = true;
    // The number is read before posting and must equal the one RememberProduct then uses, so
    // reading it does not use it up.
    const QString expected = NextBillCode(*db, QStringLiteral("1012"), QStringLiteral("B"), QStringLiteral("ItemCode"));
    draft.storeLineField(QStringLiteral("spec"), QStringLiteral("10x20"));
    draft.storeLineField(QStringLiteral("unit"), QStringLiteral("根"));
    ASSERT_TRUE(draft.postLine().posted);
    ASSERT_EQ(memory.created, expected);
    // The new code is written back into the posted line.
    EXPECT_EQ(draft.currentLine()->text(QStringLiteral("itemcode")), expected);
    QSqlQuery q = db->query(QStringLiteral("SELECT name, spec, unit, tysj, cbj, flags, spell FROM itemcode WHERE code = ?"),
                            {expected});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("新品"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("10x20"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("根"));
    EXPECT_EQ(q.value(3).toDouble(), 0);
    EXPECT_EQ(q.value(4).toDouble(), 0);
    // flags -1 is the active value, the same one the fixture writes for active products. Price
    // fields start at zero.
    EXPECT_EQ(q.value(5).toInt(), -1);
    EXPECT_EQ(q.value(6).toString(), PinyinInitials(QStringLiteral("新品")));

    // Posting it again changes nothing: the code exists now.
    draft.storeLineField(QStringLiteral("countt"), 2);
    ASSERT_TRUE(draft.postLine().posted);
    EXPECT_TRUE(memory.created.isEmpty());

    // A typed code is kept; an existing product is never touched.
    ASSERT_FALSE(draft.appendLine());
    // Surrounding spaces are trimmed and the quote is kept, giving X'9.
    draft.storeLineField(QStringLiteral("itemcode"), QStringLiteral(" X'9 "));
    draft.storeLineField(QStringLiteral("itemname"), QStringLiteral("另一个"));
    ASSERT_TRUE(draft.postLine().posted);
    EXPECT_EQ(memory.created, QStringLiteral("X'9"));
    ASSERT_FALSE(draft.appendLine());
    // "p1" matches P1 despite the case, so the typed name does not rename it.
    draft.storeLineField(QStringLiteral("itemcode"), QStringLiteral("p1"));
    draft.storeLineField(QStringLiteral("itemname"), QStringLiteral("改名"));
    ASSERT_TRUE(draft.postLine().posted);
    EXPECT_TRUE(memory.created.isEmpty());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM itemcode WHERE code = 'P1'")).toString(), QStringLiteral("钢管"));
    // P1, the numbered product and X'9.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM itemcode")), 3);
}

// C1 has no notes, so P1 is not in its scoped list. A name that matches an existing product
// outside the scope then leads to a new product with the same name and its own code.
TEST_P(CustomerFillTest, ProductNotSoldToTheCustomerBecomesASecondProduct)
{
    product(QStringLiteral("P1"), QStringLiteral("钢管"), 10);
    const ProductList scoped = ProductList::load(*db, ProductScope::CustomerProducts, QStringLiteral("C1"));
    ProductMemoryObserver memory;
    memory.db = db.get();
    memory.draft = &draft;
    memory.settings.rememberProduct = true;
    draft.setObserver(&memory);
    ASSERT_FALSE(draft.appendLine());
    // The name is not found in the scoped list, so the line is not filled and its quantity is 1.
    EXPECT_FALSE(EnterProductName(draft, scoped, QStringLiteral("钢管"), {*db, PriceSource::Unified, {}, {}}).filled);
    EXPECT_EQ(draft.currentLine()->number(QStringLiteral("countt")), 1);
    ASSERT_TRUE(draft.postLine().posted);
    EXPECT_FALSE(memory.created.isEmpty());
    EXPECT_NE(memory.created, QStringLiteral("P1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM itemcode WHERE name = ?"), {QStringLiteral("钢管")}), 2);
}

// AutoUpdateCustomer, called inside a save, inserts a typed-in new customer under the next
// customer number and writes that code into the note header.
TEST_P(CustomerFillTest, NewCustomerGetsTheNextNumberWhichTheNoteCarries)
{
    draft.storeHeaderField(QStringLiteral("clientname"), QStringLiteral("新客户"));
    draft.storeHeaderField(QStringLiteral("tel"), QStringLiteral("139"));
    // A blank salesman, which the insert replaces with the operator name passed in.
    draft.storeHeaderField(QStringLiteral("handman"), QStringLiteral("  "));
    draft.storeHeaderField(QStringLiteral("CarNumber"), QStringLiteral("浙C9"));

    // Off: the note keeps its empty code and no customer is made.
    EXPECT_EQ(AutoUpdateCustomer(*db, draft.header(), settings, QStringLiteral("操作员")).action,
              CustomerUpdate::Action::None);
    EXPECT_TRUE(header("clientcode").isEmpty());

    settings.rememberCustomer = true;
    const QString expected = NextBillCode(*db, QStringLiteral("1012"), QStringLiteral("C"), QStringLiteral("Client"));
    CustomerUpdate r;
    {
        // The insert runs inside this transaction and becomes permanent only on commit.
        Transaction save(*db); // the save's own transaction
        r = AutoUpdateCustomer(*db, draft.header(), settings, QStringLiteral("操作员"));
        save.commit();
    }
    EXPECT_EQ(r.action, CustomerUpdate::Action::Inserted);
    EXPECT_EQ(r.code, expected);
    EXPECT_EQ(header("clientcode"), expected);
    QSqlQuery q = db->query(QStringLiteral("SELECT name, tel, ywgd, carnumber, flags, spell FROM client WHERE code = ?"),
                            {expected});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("新客户"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("139"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("操作员")); // a blank salesman is the operator
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("浙C9"));
    EXPECT_EQ(q.value(4).toInt(), -1);
    EXPECT_EQ(q.value(5).toString(), PinyinInitials(QStringLiteral("新客户")));

    // A typed code is kept; a save that fails takes the new customer back with it.
    draft.header().setRaw(QStringLiteral("clientcode"), QStringLiteral("X'1"));
    {
        Transaction save(*db);
        EXPECT_EQ(AutoUpdateCustomer(*db, draft.header(), settings, {}).code, QStringLiteral("X'1"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM client WHERE code = ?"), {QStringLiteral("X'1")}), 1);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM client WHERE code = ?"), {QStringLiteral("X'1")}), 0);

    // A note without any customer makes none.
    NoteDraft empty;
    EXPECT_EQ(AutoUpdateCustomer(*db, empty.header(), settings, {}).action, CustomerUpdate::Action::None);
    // C1, C2, C9 and the numbered customer; the rolled-back X'1 and the empty draft added nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM client")), 4);
}

// Changes to an existing customer's header fields are written back to the client table only when
// updateCustomer is on, and the new name also reaches that customer's quotations.
TEST_P(CustomerFillTest, ExistingCustomerIsUpdatedOnlyWhenSwitchedOn)
{
    // The quotation row starts with a placeholder name, so the rename can be seen in tQuotation.
    quotation(QStringLiteral("C1"), QStringLiteral("P1"), 5);
    // Lower case with a trailing space; the fill replaces it with the stored code C1.
    draft.storeHeaderField(QStringLiteral("clientcode"), QStringLiteral("c1 "));
    ASSERT_TRUE(FillCustomer(draft, *db, row(QStringLiteral("C1")), settings));
    draft.storeHeaderField(QStringLiteral("clientname"), QStringLiteral("甲公司（新）"));
    draft.storeHeaderField(QStringLiteral("address"), QStringLiteral("新地址"));
    draft.storeHeaderField(QStringLiteral("handman"), QStringLiteral("孙七"));

    settings.rememberCustomer = true; // no effect on an existing customer
    EXPECT_EQ(AutoUpdateCustomer(*db, draft.header(), settings, {}).action, CustomerUpdate::Action::None);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT address FROM client WHERE code = 'C1'")).toString(),
              QStringLiteral("甲公司路1号"));

    settings.updateCustomer = true;
    const CustomerUpdate r = AutoUpdateCustomer(*db, draft.header(), settings, {});
    EXPECT_EQ(r.action, CustomerUpdate::Action::Updated);
    QSqlQuery q = db->query(QStringLiteral("SELECT name, address, ywgd, simple, memo FROM client WHERE code = 'C1'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("甲公司（新）"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("新地址"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("孙七"));
    // The payment field was filled from simple and left unchanged, so the update writes the same
    // value back.
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("月结"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("月底对账")); // not a note field
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT fCName FROM tQuotation WHERE fCCode = 'C1'")).toString(),
              QStringLiteral("甲公司（新）"));
    // Only the customer named by the header is updated.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM client WHERE code = 'C2'")).toString(), QStringLiteral("乙公司"));
}

// Instantiates every test above once for each database engine.
QM_ON_BOTH_ENGINES(CustomerFillTest);

} // namespace
} // namespace qm
