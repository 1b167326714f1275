#include "notes/NoteLineInput.h"

#include "notes/NoteDraft.h"
#include "notes/NoteMemory.h"
#include "notes/PriceSources.h"
#include "store/Database.h"

namespace qm {

NoteLineInput::NoteLineInput(Database& db, NoteDraft& draft, const NoteFillSettings& settings)
    : m_db(db), m_draft(draft), m_settings(settings)
{
}

void NoteLineInput::reloadProducts()
{
    m_products = ApplyProductScope(m_db, m_settings.productScope, m_draft.header().text(QStringLiteral("clientcode")));
    for (const ProductRow& p : m_newProducts)
        m_products.add(p);
}

void NoteLineInput::notePostedProduct()
{
    const NoteLine* line = m_draft.currentLine();
    if (!m_settings.rememberProduct || !line)
        return;
    const QString code = line->text(QStringLiteral("itemcode")).trimmed();
    const QString name = line->text(QStringLiteral("itemname"));
    if (name.isEmpty() || m_products.findByCode(code) || m_products.findByName(name))
        return;
    if (!code.isEmpty() && m_db.query(QStringLiteral("SELECT code FROM itemcode WHERE code = ?"), {code}).next())
        return;
    ProductRow product;
    product.code = code;
    product.name = name;
    product.spec = line->text(QStringLiteral("spec"));
    product.color = line->text(QStringLiteral("color"));
    product.unit = line->text(QStringLiteral("unit"));
    m_newProducts.push_back(product);
    m_products.add(product);
}

void NoteLineInput::rememberOnSave()
{
    RememberNoteProducts(m_db, m_draft, m_settings);
    rememberPickValues();
}

void NoteLineInput::forgetNote()
{
    m_pickValues.clear();
    if (!m_newProducts.empty()) {
        m_newProducts.clear();
        reloadProducts();
    }
}

ProductFillContext NoteLineInput::context() const
{
    return ProductFillContext{m_db, PriceSourceFromSetting(m_settings.priceSource),
                              m_draft.header().text(QStringLiteral("clientcode")), m_defaultQuantity};
}

ProductFillResult NoteLineInput::storeCell(const QString& column, const QVariant& value)
{
    if (column.compare(QLatin1String("itemcode"), Qt::CaseInsensitive) == 0) {
        return EnterProductCode(m_draft, m_products, value.toString(), context());
    }
    if (column.compare(QLatin1String("itemname"), Qt::CaseInsensitive) == 0)
        return EnterProductName(m_draft, m_products, value.toString(), context());
    ProductFillResult result;
    result.filled = m_draft.storeLineField(column, value);
    if (column.compare(QLatin1String("unit"), Qt::CaseInsensitive) == 0
        || column.compare(QLatin1String("color"), Qt::CaseInsensitive) == 0)
        notePickValue(column, value.toString());
    return result;
}

void NoteLineInput::notePickValue(const QString& column, const QString& value)
{
    if (!value.trimmed().isEmpty())
        m_pickValues.append({column, value});
}

void NoteLineInput::rememberPickValues()
{
    static const PickListField fields[] = {PickListField::CarNumber, PickListField::Salesman, PickListField::Payment,
                                           PickListField::Carrier,   PickListField::Driver,   PickListField::Unit,
                                           PickListField::Color};
    for (const auto& [column, value] : m_pickValues)
        for (PickListField f : fields)
            if (PickListColumn(f).compare(column, Qt::CaseInsensitive) == 0)
                RememberPickValue(m_db, f, value, m_settings);
    m_pickValues.clear();
}

} // namespace qm
