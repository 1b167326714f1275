/*
 * Fills a note line from a product found by code, name or barcode. ProductList loads the candidate
 * products for a scope setting. Each Enter function stores what was typed, looks the product up
 * and hands it to FillLineFromProduct. That function stores the product's columns under a
 * RuleSuspension, so only the quantity and weight rules recompute. A barcode scan posts the line
 * being left, appends a new one, then fills and posts it without the line checks.
 */
#include "notes/ProductFill.h"

#include "notes/NoteDraft.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace qm {

namespace {

const QString kItemCode = QStringLiteral("itemcode");
const QString kItemName = QStringLiteral("itemname");
const QString kCountt = QStringLiteral("countt");

bool SameText(const QString& a, const QString& b)
{
    // Codes and names match without regard to case.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The rules a product fill keeps from running: everything it stores except
// the quantity and the weight, whose rules must still compute.
QStringList SuspendedByFill(ProductEntry entry)
{
    // The entry column itself stays live: ByCode leaves the itemcode rule running, ByName the
    // itemname rule, and ByBarcode suspends both, nine columns in all.
    QStringList columns = {QStringLiteral("spec"),  QStringLiteral("color"), QStringLiteral("unit"),
                           QStringLiteral("price"), QStringLiteral("zk"),    QStringLiteral("cbj"),
                           QStringLiteral("UnitWeight")};
    if (entry != ProductEntry::ByCode)
        columns << kItemCode;
    if (entry != ProductEntry::ByName)
        columns << kItemName;
    return columns;
}

// A line just appended that nobody typed into: leaving it drops it, as a grid does.
bool IsUntouchedNewLine(const NoteLine& line)
{
    // A line with a sid came from the store, so it never counts as untouched.
    if (line.sid() != 0)
        return false;
    for (const QString& column : line.columns()) {
        // zk and mainform are ignored, so a line that holds only those still counts as untouched.
        if (column.compare(QLatin1String("zk"), Qt::CaseInsensitive) != 0 &&
            column.compare(QLatin1String("mainform"), Qt::CaseInsensitive) != 0 && !line.isEmpty(column))
            return false;
    }
    return true;
}

} // namespace

ProductRow ProductRow::fromRecord(const QSqlRecord& r)
{
    ProductRow p;
    const auto text = [&](const char* name) { return r.value(QLatin1String(name)).toString(); };
    p.code = text("code");
    p.name = text("name");
    p.spec = text("spec");
    p.color = text("color");
    p.unit = text("unit");
    p.parent = text("parent");
    p.cbj = r.value(QStringLiteral("cbj")).toDouble();
    p.tysj = r.value(QStringLiteral("tysj")).toDouble();
    p.unitWeight = r.value(QStringLiteral("UnitWeight"));
    p.barCode = text("BarCode");
    p.spell = text("Spell");
    // A record without a Flags column keeps the struct's default; the scoped query in load selects
    // none.
    if (r.contains(QStringLiteral("Flags")))
        p.active = r.value(QStringLiteral("Flags")).toInt() != 0;
    return p;
}

ProductScope ProductScopeFromSetting(int value)
{
    switch (value) {
    case 0:
        return ProductScope::CustomerProducts;
    case 2:
        return ProductScope::LatestNote;
    // 0 gives the customer's products and 2 the latest note; every other value, 1 included, gives
    // all products.
    default:
        return ProductScope::AllProducts;
    }
}

ProductList ProductList::loadAll(Database& db)
{
    return load(db, ProductScope::AllProducts, QString());
}

ProductList ProductList::load(Database& db, ProductScope scope, const QString& customerCode)
{
    QString sql;
    QVariantList params;
    if (scope == ProductScope::AllProducts) {
        sql = QStringLiteral("SELECT * FROM itemcode WHERE flags = -1");
    } else {
        // The customer's notes by the clientcode index, their lines by the
        // mainform index, each product by its unique code.
        sql = QStringLiteral("SELECT DISTINCT a.itemcode AS code, b.name, b.spec, b.color, b.parent, b.unit, "
                             "b.tysj, b.cbj, b.choice, b.spell, b.barcode, b.unitweight "
                             "FROM xsfh_content a INNER JOIN itemcode b ON a.itemcode = b.code "
                             "INNER JOIN xsfh c ON c.code = a.mainform WHERE c.clientcode = ?");
        params << customerCode;
        // The note of the line entered last, by anybody: the list stays empty
        // unless that note is this customer's.
        if (scope == ProductScope::LatestNote)
            sql += QStringLiteral(" AND a.mainform = (SELECT mainform FROM xsfh_content ORDER BY sid DESC LIMIT 1)");
    }
    ProductList list;
    QSqlQuery q = db.query(sql, params);
    while (q.next())
        list.m_rows.push_back(ProductRow::fromRecord(q.record()));
    return list;
}

ProductList ApplyProductScope(Database& db, int scopeSetting, const QString& customerCode)
{
    return ProductList::load(db, ProductScopeFromSetting(scopeSetting), customerCode);
}

const ProductRow* ProductList::findByCode(const QString& code) const
{
    // An empty code never matches, even a product whose code is empty; findByName has no such
    // guard.
    if (code.isEmpty())
        return nullptr;
    for (const ProductRow& p : m_rows) {
        // A linear scan: with duplicates, the first row in query order wins.
        if (SameText(p.code, code))
            return &p;
    }
    return nullptr;
}

const ProductRow* ProductList::findByName(const QString& name) const
{
    for (const ProductRow& p : m_rows) {
        if (SameText(p.name, name))
            return &p;
    }
    return nullptr;
}

ProductFillResult FillLineFromProduct(NoteDraft& draft, const ProductRow& product, ProductEntry entry,
                                      const ProductFillContext& context)
{
    ProductFillResult result;
    // Outside editing nothing is stored and filled stays false.
    if (!draft.isEditing())
        return result;
    // The suspension lasts to the end of the function, so it covers every store below, including
    // those on the appended line.
    NoteDraft::RuleSuspension suspension(draft, SuspendedByFill(entry));
    const bool barcode = entry == ProductEntry::ByBarcode;

    if (barcode) {
        // The line checks are off while scanning: the line being left is posted as it is.
        if (draft.isLineInEdit()) {
            // An untouched new line is cancelled rather than posted, so a scan leaves no empty
            // line behind.
            if (IsUntouchedNewLine(*draft.currentLine()))
                draft.cancelLine();
            else
                draft.postLineUnchecked();
        }
        // A refusal to append ends the fill with nothing stored and the refusal passed back.
        if (std::optional<NoteRefusal> refusal = draft.appendLine()) {
            result.refusal = refusal;
            return result;
        }
    }
    // Code and name entries fill the current line; with none, nothing happens.
    if (!draft.currentLine())
        return result;

    if (entry != ProductEntry::ByCode)
        draft.storeLineField(kItemCode, product.code);
    if (entry != ProductEntry::ByName)
        draft.storeLineField(kItemName, product.name);
    draft.storeLineField(QStringLiteral("spec"), product.spec);
    draft.storeLineField(QStringLiteral("color"), product.color);
    draft.storeLineField(QStringLiteral("unit"), product.unit);
    draft.storeLineField(QStringLiteral("TypeName"), product.parent);

    // Price from the configured source, falling back to the unified price tysj when the source has
    // no row.
    draft.storeLineField(QStringLiteral("price"), LinePriceBySource(context.db, context.priceSource,
                                                                    context.customerCode, product.code, product.tysj));
    draft.storeLineField(QStringLiteral("zk"), 100.0);
    draft.storeLineField(QStringLiteral("cbj"), product.cbj);
    // A null unit weight stays null rather than becoming 0.
    draft.storeLineField(QStringLiteral("UnitWeight"),
                         product.unitWeight.isNull() ? QVariant() : QVariant(product.unitWeight.toDouble()));
    // Runs after spec and unit weight are stored, since it works from the line's values.
    draft.ApplySpecWeight();

    const QString quantity = context.defaultQuantity.trimmed();
    // A box text that is no number ("1.2.") counts as empty.
    if (quantity.isEmpty() || !draft.storeLineField(kCountt, quantity)) {
        if (barcode)
            draft.storeLineField(kCountt, 1.0);
        result.focusColumn = kCountt;
    }

    if (barcode) {
        // Posted without checks so scanning can go on; clearBarcode tells the window to empty its
        // barcode box.
        draft.postLineUnchecked();
        result.clearBarcode = true;
    }
    result.filled = true;
    return result;
}

ProductFillResult EnterProductCode(NoteDraft& draft, const ProductList& products, const QString& code,
                                   const ProductFillContext& context)
{
    // Stops when the typed code is not taken or while the itemcode rule is suspended, as during a
    // fill, so a fill's own store starts no second fill.
    if (!draft.storeLineField(kItemCode, code) || draft.isRuleSuspended(kItemCode))
        return {};
    if (const ProductRow* product = products.findByCode(code))
        return FillLineFromProduct(draft, *product, ProductEntry::ByCode, context);
    // An unknown code keeps the typed code and leaves the other columns as they were.
    return {};
}

ProductFillResult EnterProductName(NoteDraft& draft, const ProductList& products, const QString& name,
                                   const ProductFillContext& context)
{
    if (!draft.storeLineField(kItemName, name) || draft.isRuleSuspended(kItemName))
        return {};
    if (const ProductRow* product = products.findByName(name))
        return FillLineFromProduct(draft, *product, ProductEntry::ByName, context);

    // A new product: the line keeps the typed name and starts from a clean price.
    {
        // The ByName suspension keeps the rules of zk, cbj and price from running; countt is not
        // suspended, so its rule still computes.
        NoteDraft::RuleSuspension suspension(draft, SuspendedByFill(ProductEntry::ByName));
        draft.storeLineField(QStringLiteral("zk"), 100.0);
        draft.storeLineField(QStringLiteral("cbj"), 0.0);
        draft.storeLineField(QStringLiteral("price"), 0.0);
        draft.storeLineField(kCountt, 1.0);
    }
    return {};
}

BarcodeResult EnterBarcode(NoteDraft& draft, const QString& barcode, const QString& productWord,
                           const ProductFillContext& context)
{
    BarcodeResult result;
    if (!draft.isEditing() || barcode.isEmpty())
        return result;
    // Searches the whole product table, not the scoped list, so the scope does not limit what a
    // scan finds.
    QSqlQuery q = context.db.query(QStringLiteral("SELECT * FROM itemcode WHERE barcode = ?"), {barcode});
    if (!q.next()) {
        result.message = BarcodeMessage{QStringLiteral("该条形码不存在！"), QStringLiteral("提示"), false};
        return result;
    }
    const ProductRow product = ProductRow::fromRecord(q.record());
    if (!product.active) {
        result.message =
            BarcodeMessage{QStringLiteral("该") + productWord + QStringLiteral("已被停用！"), QStringLiteral("注意"), true};
        return result;
    }
    // A product already on any line is refused, so a second scan neither adds a line nor raises
    // the quantity.
    for (const NoteLine& line : draft.lines()) {
        if (SameText(line.text(kItemCode), product.code)) {
            result.message = BarcodeMessage{QStringLiteral("当前表格已存在该") + productWord + QStringLiteral("。"),
                                            QStringLiteral("提示"), false};
            return result;
        }
    }
    result.fill = FillLineFromProduct(draft, product, ProductEntry::ByBarcode, context);
    return result;
}

} // namespace qm
