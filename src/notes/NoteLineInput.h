#pragma once

#include "notes/NoteFillSettings.h"
#include "notes/ProductFill.h"

#include <QString>
#include <QVariant>

namespace qm {

class Database;
class NoteDraft;

// What typing into a cell of the current line does: a product code or name
// fills the line from the product list, a unit or colour may join its pick
// list, every other value is stored with its field-change rule.
class NoteLineInput {
public:
    NoteLineInput(Database& db, NoteDraft& draft, const NoteFillSettings& settings);

    const NoteFillSettings& settings() const { return m_settings; }
    void setSettings(const NoteFillSettings& settings) { m_settings = settings; }

    // The product drop-down list: by the product scope for the note's customer.
    const ProductList& products() const { return m_products; }
    void reloadProducts();

    // The barcode strip's "数量：" box.
    QString defaultQuantity() const { return m_defaultQuantity; }
    void setDefaultQuantity(const QString& quantity) { m_defaultQuantity = quantity; }

    // Where the fill reads prices: the note's customer as it stands now.
    ProductFillContext context() const;

    // Stores `value` typed into `column` of the current line.
    ProductFillResult storeCell(const QString& column, const QVariant& value);

    // Pick-list values typed since the last save, taken into their lists by
    // rememberPickValues() inside the save's transaction.
    void notePickValue(const QString& column, const QString& value);
    void rememberPickValues();

    // A line with a product name was posted: a product not yet known joins
    // the drop-down list at once (setting 1105), so the same new product typed
    // on another line fills from this one. It becomes a product only when the
    // note is saved (rememberOnSave), so a note never saved leaves none behind.
    void notePostedProduct();

    // Inside the save's transaction: the note's new products and pick-list values join the master data.
    void rememberOnSave();
    // The note is saved or given up: nothing typed into it is remembered any more.
    void forgetNote();

private:
    Database& m_db;
    NoteDraft& m_draft;
    NoteFillSettings m_settings;
    ProductList m_products;
    QString m_defaultQuantity;
    QList<QPair<QString, QString>> m_pickValues; // column, value
    std::vector<ProductRow> m_newProducts;       // typed on this note, not yet products
};

} // namespace qm
