#include "notes/NoteImport.h"

#include "notes/CustomerFill.h"
#include "notes/NoteDraft.h"
#include "notes/NoteFillSettings.h"
#include "notes/NoteMemory.h"
#include "notes/NoteSaver.h"
#include "notes/NoteSettings.h"
#include "notes/PriceSources.h"
#include "notes/ProductFill.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonValue>

namespace qm {

namespace {

// The line grid's columns in their order: given fields are stored in it.
const QStringList& lineGridOrder()
{
    static const QStringList order = {
        QStringLiteral("itemcode"), QStringLiteral("itemname"), QStringLiteral("spec"),     QStringLiteral("color"),
        QStringLiteral("unit"),     QStringLiteral("countt"),   QStringLiteral("price"),    QStringLiteral("zk"),
        QStringLiteral("money"),    QStringLiteral("bz"),       QStringLiteral("OrderNo"),  QStringLiteral("cbj"),
        QStringLiteral("cb"),       QStringLiteral("lr"),       QStringLiteral("TypeName"), QStringLiteral("Custom1"),
        QStringLiteral("Custom2"),  QStringLiteral("Custom3"),  QStringLiteral("Custom4"),  QStringLiteral("Custom5"),
        QStringLiteral("UnitWeight"), QStringLiteral("Weight"), QStringLiteral("Countt2"),
    };
    return order;
}

// A JSON value as the text or number a box would hold.
QVariant valueOf(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isBool())
        return v.toBool() ? -1 : 0;
    if (v.isNull() || v.isUndefined())
        return {};
    return v.toVariant();
}

// The member of `object` whose name matches `column` without regard to case.
std::optional<QJsonValue> member(const QJsonObject& object, const QString& column)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return std::nullopt;
}

class MemoryObserver : public NoteDraftObserver {
public:
    MemoryObserver(Database& db, NoteDraft& draft, const NoteFillSettings& settings)
        : m_db(db), m_draft(draft), m_settings(settings)
    {
    }
    void rememberProduct() override { RememberProduct(m_db, m_draft, m_settings); }

private:
    Database& m_db;
    NoteDraft& m_draft;
    const NoteFillSettings& m_settings;
};

} // namespace

NoteImportResult AddNoteFromJson(Services& services, const QJsonObject& note)
{
    Database& db = services.db();
    Settings settings(db);
    const NoteFillSettings fill = NoteFillSettings::load(settings, services.settings());
    NoteDraft draft(NoteSettings::load(settings, services.settings()));
    MemoryObserver observer(db, draft, fill);
    draft.setObserver(&observer);
    NoteImportResult result;

    Transaction tx(db);
    // "新增(F2)": the new note's defaults.
    draft.setEditing(true);
    NoteHeader& h = draft.header();
    h.setRaw(QStringLiteral("makedate"), QDateTime::currentDateTime());
    h.setRaw(QStringLiteral("orderdate"),
             QDate::currentDate().addDays(SettingValue::toInt(services.settings().value(1073), 0)).startOfDay());
    h.setRaw(QStringLiteral("username"), services.operatorSession().name);
    for (const char* c : {"fYFMoney", "fYHMoney", "fYSMoney", "fWSMoney", "cbtotal", "Total", "lrtotal"})
        h.setRaw(QLatin1String(c), 0.0);
    for (const char* c : {"dy", "sh", "sk", "zf"})
        h.setRaw(QLatin1String(c), 0);
    const struct {
        const char* column;
        int setting;
        std::optional<PickListField> list;
    } defaults[] = {{"ContractNo", 1075, std::nullopt},
                    {"CarNumber", 1076, PickListField::CarNumber},
                    {"handman", 1077, PickListField::Salesman},
                    {"payment", 1078, PickListField::Payment},
                    {"postname", 1079, PickListField::Carrier}};
    for (const auto& d : defaults) {
        const QString value = services.settings().value(d.setting);
        if (value.isEmpty())
            continue;
        draft.storeHeaderField(QLatin1String(d.column), value);
        if (d.list)
            RememberPickValue(db, *d.list, value, fill);
    }

    // The customer: filled from the customer list when it is known.
    const auto customers = LoadCustomerList(db, services.operatorSession());
    const CustomerRow* customer = nullptr;
    if (const auto code = member(note, QStringLiteral("clientcode")); code && !code->toString().isEmpty()) {
        draft.storeHeaderField(QStringLiteral("clientcode"), code->toString());
        customer = FindCustomerByCode(customers, code->toString());
        if (customer)
            FillCustomer(draft, db, *customer, CustomerKey::ByCode, fill);
    } else if (const auto name = member(note, QStringLiteral("clientname")); name && !name->toString().isEmpty()) {
        draft.storeHeaderField(QStringLiteral("clientname"), name->toString());
        customer = FindCustomerByName(customers, name->toString());
        if (customer)
            FillCustomer(draft, db, *customer, CustomerKey::ByName, fill);
    }

    // The other header fields, in the header's order.
    const QStringList skip = {QStringLiteral("code"), QStringLiteral("sid"), QStringLiteral("lines")};
    const bool numbered = NoteSaver(services).autoNumbering();
    for (const QString& column : NoteHeader::columnNames()) {
        if (skip.contains(column, Qt::CaseInsensitive) && !(column == QLatin1String("code") && !numbered))
            continue;
        const auto given = member(note, column);
        if (!given)
            continue;
        if (customer && (column == QLatin1String("clientcode") || column == QLatin1String("clientname")))
            continue;
        draft.storeHeaderField(column, valueOf(*given));
        const QString text = given->toString();
        for (const auto& d : defaults)
            if (d.list && column.compare(QLatin1String(d.column), Qt::CaseInsensitive) == 0)
                RememberPickValue(db, *d.list, text, fill);
        if (column.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
            RememberPickValue(db, PickListField::Driver, text, fill);
    }

    // The lines.
    const QString customerCode = h.text(QStringLiteral("clientcode"));
    const ProductList products = ApplyProductScope(db, fill.productScope, customerCode);
    for (const QJsonValue& lineValue : member(note, QStringLiteral("lines")).value_or(QJsonArray()).toArray()) {
        const QJsonObject line = lineValue.toObject();
        if (auto refused = draft.appendLine()) {
            result.message = refused->text;
            return result;
        }
        ProductFillContext context{db, PriceSourceFromSetting(fill.priceSource), customerCode, fill.defaultQuantity};
        QString entered;
        if (const auto code = member(line, QStringLiteral("itemcode")); code && !code->toString().isEmpty()) {
            EnterProductCode(draft, products, code->toString(), context);
            entered = QStringLiteral("itemcode");
        } else if (const auto name = member(line, QStringLiteral("itemname")); name && !name->toString().isEmpty()) {
            EnterProductName(draft, products, name->toString(), context);
            entered = QStringLiteral("itemname");
        }
        for (const QString& column : lineGridOrder()) {
            if (column == entered)
                continue;
            if (const auto given = member(line, column)) {
                draft.storeLineField(column, valueOf(*given));
                if (column == QLatin1String("unit"))
                    RememberPickValue(db, PickListField::Unit, given->toString(), fill);
                else if (column == QLatin1String("color"))
                    RememberPickValue(db, PickListField::Color, given->toString(), fill);
            }
        }
    }

    NoteSaver saver(services);
    saver.setBeforeHeaderHook([&](Database& d, NoteDraft& n) {
        AutoUpdateCustomer(d, n.header(), fill, services.operatorSession().name);
    });
    const NoteSaveOutcome outcome = saver.save(draft, {}, QStringLiteral("送货开单"), [](const Prompter::Message&) {
        return false;
    });
    if (!outcome.saved) {
        result.message = outcome.refusal ? outcome.refusal->message.text : QString();
        if (result.message.isEmpty())
            result.message = QStringLiteral("该客户未收款金额已超出设定的信用额度，未保存。");
        return result;
    }
    tx.commit();
    result.saved = true;
    result.code = outcome.code;
    return result;
}

} // namespace qm
