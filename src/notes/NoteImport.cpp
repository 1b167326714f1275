#include "notes/NoteImport.h"

#include "notes/CustomerFill.h"
#include "notes/NoteArithmetic.h"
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
#include "store/Schema.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace qm {

namespace {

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

const ColumnDef* columnOf(const char* table, const QString& column)
{
    for (const TableDef& t : mainTables())
        if (qstrcmp(t.name, table) == 0)
            for (const ColumnDef& c : t.columns)
                if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                    return &c;
    return nullptr;
}

QString shown(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// A JSON value as the value its column takes, exactly as given, or the reason
// it cannot be: a number is a number (or a text that reads wholly as one), a
// mark is true/false (or -1, 0, 1), a date is a date, a text is a text (a
// number given for a text is taken as it is written). Null empties a field.
struct FieldValue {
    QVariant value;
    QString refusal;
};

FieldValue fieldValue(const ColumnDef& column, const QJsonValue& v, const QString& where)
{
    const QString name = where + QLatin1String(column.name);
    if (v.isNull() || v.isUndefined())
        return {};
    switch (column.type) {
    case ColumnType::Double:
    case ColumnType::Integer:
    case ColumnType::Counter: {
        double d = 0;
        bool ok = v.isDouble();
        if (ok)
            d = v.toDouble();
        else if (v.isString())
            d = v.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return {{}, QStringLiteral("%1：“%2”不是数字").arg(name, shown(v))};
        return {d, {}};
    }
    case ColumnType::YesNo:
        if (v.isBool())
            return {v.toBool() ? -1 : 0, {}};
        if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == -1 || v.toDouble() == 1))
            return {v.toDouble() == 0 ? 0 : -1, {}};
        return {{}, QStringLiteral("%1：“%2”不是是否标记（应为 true、false、-1 或 0）").arg(name, shown(v))};
    case ColumnType::DateTime: {
        const QString text = v.toString().trimmed();
        QDateTime when = QDateTime::fromString(text, Qt::ISODate);
        if (!when.isValid())
            when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid())
            if (const QDate day = QDate::fromString(text, Qt::ISODate); day.isValid())
                when = day.startOfDay();
        if (!v.isString() || !when.isValid())
            return {{},
                    QStringLiteral("%1：“%2”不是有效的日期（应为 yyyy-MM-dd 或 yyyy-MM-dd HH:mm:ss）").arg(name, shown(v))};
        return {when, {}};
    }
    case ColumnType::Text:
    case ColumnType::Memo:
        if (v.isString())
            return {v.toString(), {}};
        if (v.isDouble())
            return {shown(v), {}};
        return {{}, QStringLiteral("%1：应为文字，而不是“%2”").arg(name, shown(v))};
    case ColumnType::Binary:
        break;
    }
    return {{}, QStringLiteral("%1：不能由送货单数据给出").arg(name)};
}

// Every given field of the header and the lines as its column takes it, or
// the first refusal. Fields that are no column of the note are left alone.
struct CheckedNote {
    QHash<QString, QVariant> header;        // lower-case column → value
    QList<QHash<QString, QVariant>> lines;  // the same, line by line
    QString refusal;
};

CheckedNote checkNote(const QJsonObject& note)
{
    CheckedNote checked;
    const auto take = [&checked](const QJsonObject& object, const char* table, const QString& where,
                                 QHash<QString, QVariant>& into) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const ColumnDef* column = columnOf(table, it.key());
            if (!column)
                continue;
            FieldValue f = fieldValue(*column, it.value(), where);
            if (!f.refusal.isEmpty()) {
                checked.refusal = f.refusal;
                return false;
            }
            into.insert(it.key().toLower(), f.value);
        }
        return true;
    };
    if (!take(note, "Xsfh", QStringLiteral("表头 "), checked.header))
        return checked;
    const std::optional<QJsonValue> lines = member(note, QStringLiteral("lines"));
    if (!lines || lines->isNull())
        return checked;
    if (!lines->isArray()) {
        checked.refusal = QStringLiteral("lines：应为明细行的数组，而不是“%1”").arg(shown(*lines));
        return checked;
    }
    int number = 0;
    for (const QJsonValue& line : lines->toArray()) {
        ++number;
        if (!line.isObject()) {
            checked.refusal = QStringLiteral("第 %1 行：应为明细行对象，而不是“%2”").arg(number).arg(shown(line));
            return checked;
        }
        checked.lines.append(QHash<QString, QVariant>());
        if (!take(line.toObject(), "Xsfh_Content", QStringLiteral("第 %1 行 ").arg(number), checked.lines.last()))
            return checked;
    }
    return checked;
}

// A field whose value the arithmetic pushed out of range (1e308 × 10).
QString nonFiniteField(const NoteRecord& record, const QStringList& numeric, const QString& where)
{
    for (const QString& column : numeric)
        if (!record.value(column).isNull() && !std::isfinite(record.number(column)))
            return QStringLiteral("%1%2：计算结果超出范围").arg(where, column);
    return {};
}

// Why a typed line cannot be stored as it was given, or "".
QString unstorableLine(const NoteLine& line, const QHash<QString, QVariant>& given, const NoteSettings& settings,
                       int number)
{
    const QString where = QStringLiteral("第 %1 行：").arg(number);
    if (line.isEmpty(QStringLiteral("itemname"))) {
        const QString code = given.value(QStringLiteral("itemcode")).toString();
        if (!code.isEmpty())
            return where + QStringLiteral("产品编号“%1”不存在，又没有给出产品名称，该行无法保存").arg(code);
        return where + QStringLiteral("没有给出产品编号或产品名称，该行无法保存");
    }
    if (const std::optional<NoteRefusal> refusal = CheckLinePost(line, settings))
        return where + refusal->text;
    return {};
}

} // namespace

NoteImportResult AddNoteFromJson(Services& services, const QJsonObject& note)
{
    NoteImportResult result;
    const CheckedNote given = checkNote(note);
    if (!given.refusal.isEmpty()) {
        result.message = given.refusal;
        return result;
    }
    const auto value = [](const QHash<QString, QVariant>& fields, const QString& column) -> std::optional<QVariant> {
        const auto it = fields.find(column.toLower());
        return it == fields.end() ? std::nullopt : std::optional<QVariant>(*it);
    };

    Database& db = services.db();
    Settings settings(db);
    const NoteFillSettings fill = NoteFillSettings::load(settings, services.settings());
    NoteDraft draft(NoteSettings::load(settings, services.settings()));
    MemoryObserver observer;
    draft.setObserver(&observer);
    // Nothing is written before the save: its one transaction takes the note
    // and everything it teaches (pick-list values, products, the customer).
    NoteLineInput input(db, draft, fill);
    observer.setInput(&input);

    // "新增(F2)": the new note's defaults.
    StartNewNote(draft, services.settings(), services.operatorSession().name,
                 [&](const QString& column, const QString& text) { input.notePickValue(column, text); });

    // The customer: filled from the customer list when it is known.
    const auto customers = LoadCustomerList(db, services.operatorSession());
    const CustomerRow* customer = nullptr;
    if (const auto code = value(given.header, QStringLiteral("clientcode")); code && !code->toString().isEmpty()) {
        draft.storeHeaderField(QStringLiteral("clientcode"), *code);
        customer = FindCustomerByCode(customers, code->toString());
    } else if (const auto name = value(given.header, QStringLiteral("clientname")); name && !name->toString().isEmpty()) {
        draft.storeHeaderField(QStringLiteral("clientname"), *name);
        customer = FindCustomerByName(customers, name->toString());
    }
    if (customer)
        FillCustomer(draft, db, *customer, fill);

    // The other header fields, in the header's order.
    const QStringList skip = {QStringLiteral("code"), QStringLiteral("sid")};
    const bool numbered = NoteSaver(services).autoNumbering();
    for (const QString& column : NoteHeader::columnNames()) {
        if (skip.contains(column, Qt::CaseInsensitive) && !(column == QLatin1String("code") && !numbered))
            continue;
        const auto field = value(given.header, column);
        if (!field)
            continue;
        if (customer && (column == QLatin1String("clientcode") || column == QLatin1String("clientname")))
            continue;
        draft.storeHeaderField(column, *field);
        input.notePickValue(column, field->toString());
    }

    // The lines, each typed into the grid's cells in the grid's order.
    input.reloadProducts();
    int number = 0;
    for (const QHash<QString, QVariant>& line : given.lines) {
        ++number;
        if (auto refused = draft.appendLine()) {
            result.message = refused->text;
            return result;
        }
        QString entered;
        if (const auto code = value(line, QStringLiteral("itemcode")); code && !code->toString().isEmpty()) {
            input.storeCell(QStringLiteral("itemcode"), *code);
            entered = QStringLiteral("itemcode");
        } else if (const auto name = value(line, QStringLiteral("itemname")); name && !name->toString().isEmpty()) {
            input.storeCell(QStringLiteral("itemname"), *name);
            entered = QStringLiteral("itemname");
        }
        for (const QString& column : LineGridColumns())
            if (column != entered)
                if (const auto field = value(line, column))
                    input.storeCell(column, *field);
        if (const QString bad = nonFiniteField(*draft.currentLine(), NoteLine::numericColumnNames(),
                                               QStringLiteral("第 %1 行 ").arg(number));
            !bad.isEmpty()) {
            result.message = bad;
            return result;
        }
        // The editor drops a line without a product name when it saves; a
        // note from elsewhere would then be stored short of a line, so such
        // a line refuses the whole note.
        if (const QString bad = unstorableLine(*draft.currentLine(), line, draft.settings(), number); !bad.isEmpty()) {
            result.message = bad;
            return result;
        }
    }
    draft.recalcTotals();
    if (const QString bad = nonFiniteField(draft.header(), NoteHeader::numericColumnNames(), QStringLiteral("表头 "));
        !bad.isEmpty()) {
        result.message = bad;
        return result;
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
    result.saved = true;
    result.code = outcome.code;
    return result;
}

} // namespace qm
