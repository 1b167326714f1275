#include "notes/NoteImport.h"

#include "notes/CustomerFill.h"
#include "notes/NoteDefaults.h"
#include "notes/NoteDraft.h"
#include "notes/NoteFillSettings.h"
#include "notes/NoteLineInput.h"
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

// Products typed on the note's lines are remembered as the window does.
class MemoryObserver : public NoteDraftObserver {
public:
    void setInput(NoteLineInput* input) { m_input = input; }
    void rememberProduct() override
    {
        if (m_input)
            m_input->notePostedProduct();
    }

private:
    NoteLineInput* m_input = nullptr;
};

} // namespace

NoteImportResult AddNoteFromJson(Services& services, const QJsonObject& note)
{
    Database& db = services.db();
    Settings settings(db);
    const NoteFillSettings fill = NoteFillSettings::load(settings, services.settings());
    NoteDraft draft(NoteSettings::load(settings, services.settings()));
    MemoryObserver observer;
    draft.setObserver(&observer);
    NoteImportResult result;

    Transaction tx(db);
    const auto rememberPick = [&](const QString& column, const QString& value) {
        for (PickListField f : {PickListField::CarNumber, PickListField::Salesman, PickListField::Payment,
                                PickListField::Carrier, PickListField::Driver})
            if (PickListColumn(f).compare(column, Qt::CaseInsensitive) == 0)
                RememberPickValue(db, f, value, fill);
    };
    // "新增(F2)": the new note's defaults.
    StartNewNote(draft, services.settings(), services.operatorSession().name,
                 [&](const QString& column, const QString& value) { rememberPick(column, value); });

    // The customer: filled from the customer list when it is known.
    const auto customers = LoadCustomerList(db, services.operatorSession());
    const CustomerRow* customer = nullptr;
    if (const auto code = member(note, QStringLiteral("clientcode")); code && !code->toString().isEmpty()) {
        draft.storeHeaderField(QStringLiteral("clientcode"), code->toString());
        customer = FindCustomerByCode(customers, code->toString());
        if (customer)
            FillCustomer(draft, db, *customer, fill);
    } else if (const auto name = member(note, QStringLiteral("clientname")); name && !name->toString().isEmpty()) {
        draft.storeHeaderField(QStringLiteral("clientname"), name->toString());
        customer = FindCustomerByName(customers, name->toString());
        if (customer)
            FillCustomer(draft, db, *customer, fill);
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
        rememberPick(column, given->toString());
    }

    // The lines, each typed into the grid's cells in the grid's order.
    NoteLineInput input(db, draft, fill);
    input.reloadProducts();
    observer.setInput(&input);
    for (const QJsonValue& lineValue : member(note, QStringLiteral("lines")).value_or(QJsonArray()).toArray()) {
        const QJsonObject line = lineValue.toObject();
        if (auto refused = draft.appendLine()) {
            result.message = refused->text;
            return result;
        }
        QString entered;
        if (const auto code = member(line, QStringLiteral("itemcode")); code && !code->toString().isEmpty()) {
            input.storeCell(QStringLiteral("itemcode"), code->toString());
            entered = QStringLiteral("itemcode");
        } else if (const auto name = member(line, QStringLiteral("itemname")); name && !name->toString().isEmpty()) {
            input.storeCell(QStringLiteral("itemname"), name->toString());
            entered = QStringLiteral("itemname");
        }
        for (const QString& column : LineGridColumns())
            if (column != entered)
                if (const auto given = member(line, column))
                    input.storeCell(column, valueOf(*given));
    }

    NoteSaver saver(services);
    saver.setBeforeHeaderHook([&](Database& d, NoteDraft& n) {
        input.rememberOnSave();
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
