#pragma once

#include "notes/NoteArithmetic.h"
#include "notes/PriceSources.h"

#include <QSqlRecord>
#include <QString>
#include <optional>
#include <vector>

namespace qm {

class Database;
class NoteDraft;

// One product of the note window's product drop-down list (or an ItemCode row).
struct ProductRow {
    QString code;
    QString name;
    QString spec;
    QString color;
    QString unit;
    QString parent; // category
    double cbj = 0;  // unit cost
    double tysj = 0; // unified selling price
    QVariant unitWeight;
    QString barCode;
    QString spell; // mnemonic code (pinyin initials)
    bool active = true; // Flags; the customer-scoped lists do not carry it

    static ProductRow fromRecord(const QSqlRecord& record);
};

// Which products the drop-down list holds (setting 1160).
enum class ProductScope {
    CustomerProducts = 0, // products the customer has bought
    AllProducts = 1,      // every active product
    LatestNote = 2        // products of the latest note, when it is the customer's
};
ProductScope ProductScopeFromSetting(int value);

// The product drop-down list of the note window.
class ProductList {
public:
    // Every active product.
    static ProductList loadAll(Database& db);
    // ApplyProductScope: the list after a customer fill. Scope 1 (or anything
    // unknown) gives every active product; the customer scopes list products
    // whatever their Flags.
    static ProductList load(Database& db, ProductScope scope, const QString& customerCode);

    const std::vector<ProductRow>& rows() const { return m_rows; }
    void add(const ProductRow& row) { m_rows.push_back(row); }
    // Whole-value look-ups, without case as codes and names compare
    // everywhere; an empty code finds nothing.
    const ProductRow* findByCode(const QString& code) const;
    const ProductRow* findByName(const QString& name) const;

private:
    std::vector<ProductRow> m_rows;
};

// The product list after each customer fill: setting 1160 for the
// customer-code box's text.
ProductList ApplyProductScope(Database& db, int scopeSetting, const QString& customerCode);

// How the operator chose the product of a line.
enum class ProductEntry { ByCode, ByName, ByBarcode };

// Where the fill reads the price and the default quantity.
struct ProductFillContext {
    Database& db;
    PriceSource priceSource = PriceSource::Unified;
    QString customerCode;    // the customer-code box at the moment of the fill
    QString defaultQuantity; // the strip's "数量：" box
};

// What the window does after a fill.
struct ProductFillResult {
    bool filled = false;
    QString focusColumn;                // "countt" when the grid's focus goes to the quantity
    bool clearBarcode = false;          // the barcode box is emptied
    std::optional<NoteRefusal> refusal; // a new line was refused (line limit)
};

// Fills the current line from a product (by barcode: a new line, posted at
// the end without the line checks). The rules of the fields it stores are
// suspended, except those of the quantity and the weight.
ProductFillResult FillLineFromProduct(NoteDraft& draft, const ProductRow& product, ProductEntry entry,
                                      const ProductFillContext& context);

// A value stored into the current line's itemcode: the product with that code
// fills the line; an unknown code fills nothing.
ProductFillResult EnterProductCode(NoteDraft& draft, const ProductList& products, const QString& code,
                                   const ProductFillContext& context);
// A value stored into itemname: the product with that name fills the line; a
// new name gets discount 100, cost 0, price 0 and quantity 1 and keeps the name.
ProductFillResult EnterProductName(NoteDraft& draft, const ProductList& products, const QString& name,
                                   const ProductFillContext& context);

// A message the barcode strip shows; the barcode box keeps its text.
struct BarcodeMessage {
    QString text;
    QString caption;
    bool warning = false; // warning icon, else information
};
struct BarcodeResult {
    ProductFillResult fill;
    std::optional<BarcodeMessage> message;
};
// Enter in the barcode box ("条 形 码："): acts only while the note is edited
// and the text is not empty. `productWord` is the firm's word for products.
BarcodeResult EnterBarcode(NoteDraft& draft, const QString& barcode, const QString& productWord,
                           const ProductFillContext& context);

} // namespace qm
