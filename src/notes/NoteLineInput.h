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
    void forgetPickValues() { m_pickValues.clear(); }

private:
    Database& m_db;
    NoteDraft& m_draft;
    NoteFillSettings m_settings;
    ProductList m_products;
    QString m_defaultQuantity;
    QList<QPair<QString, QString>> m_pickValues; // column, value
};

} // namespace qm
