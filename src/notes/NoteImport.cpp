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
#include <QRegularExpression>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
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
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// 2^53: beyond it a double no longer holds every whole number.
constexpr double kExactIntegerLimit = 9007199254740992.0;

// A date ("2026-02-28") or a date-time ("2026-02-28 08:30[:00[.000]]", with
// a space or a T, optionally with Z or an offset such as +08:00, which is
// converted to this computer's local time). Anything else, trailing text or
// an impossible time included, is invalid.
QDateTime dateTimeOf(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?(Z|[+-]\d{2}:\d{2})?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid())
        return {};
    if (m.captured(4).isEmpty())
        return day.startOfDay();
    const QString ms = m.captured(7);
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     ms.isEmpty() ? 0 : (ms + QStringLiteral("00")).left(3).toInt());
    if (!time.isValid())
        return {};
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        const QDateTime local(day, time);
        // A wall-clock time skipped by a daylight-saving change does not exist.
        return local.isValid() && local.time() == time ? local : QDateTime();
    }
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 14 || minutes > 59)
            return {};
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return QDateTime(day, time, QTimeZone(offset)).toLocalTime();
}

// Why a text cannot be stored as it is on every engine, or "": a lone half
// of a surrogate pair or a NUL has no stored form, and a text longer than
// its column is refused here rather than cut or refused by one engine only.
QString unstorableText(const QString& text, int width)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isNull())
            return QStringLiteral("文字中含有空字符（\\u0000），无法保存");
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("文字中含有不成对的代理字符（第 %1 个字符），无法保存").arg(i + 1);
    }
    if (width > 0) {
        const qsizetype length = text.size() - std::count_if(text.begin(), text.end(), [](QChar c) {
                                     return c.isLowSurrogate();
                                 });
        if (length > width)
            return QStringLiteral("文字长度为 %1 个字符，超过了上限 %2 个字符").arg(length).arg(width);
    }
    return {};
}

// A JSON value as the value its column takes, exactly as given, or the reason
// it cannot be: a number is a number (or a text that reads wholly as one), a
// mark is true/false (or -1, 0, 1), a date is a date, a text is a text (a
// number given for a text is stored as its shortest exact text; a text fits
// its column on every engine). Null empties a field.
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
        const QDateTime when = v.isString() ? dateTimeOf(v.toString().trimmed()) : QDateTime();
        if (!when.isValid())
            return {{},
                    QStringLiteral("%1：“%2”不是有效的日期（应为 yyyy-MM-dd 或 yyyy-MM-dd HH:mm:ss）").arg(name, shown(v))};
        return {when, {}};
    }
    case ColumnType::Text:
    case ColumnType::Memo: {
        QString text;
        if (v.isString()) {
            text = v.toString();
        } else if (v.isDouble()) {
            // The JSON text of the number is gone once parsed: only a number
            // a double holds exactly can be written back as it was given.
            if (std::fabs(v.toDouble()) >= kExactIntegerLimit)
                return {{}, QStringLiteral("%1：数字“%2”过大，无法原样保存，请加引号写成文字").arg(name, shown(v))};
            text = shown(v);
        } else {
            return {{}, QStringLiteral("%1：应为文字，而不是“%2”").arg(name, shown(v))};
        }
        if (const QString bad = unstorableText(text, column.width); !bad.isEmpty())
            return {{}, name + QStringLiteral("：") + bad};
        return {text, {}};
    }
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

// The given fields the note does not take from its data, for a warning:
// the totals come from the lines, the number and the row ids from the save.
QStringList ignoredFields(const CheckedNote& given, bool numbered)
{
    QStringList ignored;
    for (const char* column : {"Total", "cbtotal", "lrtotal", "code", "sid"}) {
        const QString name = QLatin1String(column);
        if ((name != QLatin1String("code") || numbered) && !given.header.value(name.toLower()).isNull())
            ignored << QStringLiteral("表头 %1：由系统生成，给出的值“%2”已忽略")
                           .arg(name, given.header.value(name.toLower()).toString());
    }
    QStringList lineColumns;
    for (const QHash<QString, QVariant>& line : given.lines)
        for (auto it = line.begin(); it != line.end(); ++it)
            if (!it.value().isNull() && !LineGridColumns().contains(it.key(), Qt::CaseInsensitive)
                && !lineColumns.contains(it.key()))
                lineColumns << it.key();
    for (const QString& column : lineColumns)
        ignored << QStringLiteral("明细 %1：由系统生成，给出的值已忽略").arg(column);
    return ignored;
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
    result.warnings = ignoredFields(given, numbered);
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

namespace {

// The most elements any array directly in the top-level object holds,
// counted over the raw text so that a note of a million lines is refused
// without building a million objects first.
qsizetype longestTopLevelArray(const QByteArray& json)
{
    QByteArray open; // the brackets entered, innermost last
    bool inString = false;
    qsizetype longest = 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        const bool inLines = open.size() == 2 && open.at(0) == '{' && open.at(1) == '[';
        if (inLines && count == 0 && c != ']' && c != ' ' && c != '\n' && c != '\r' && c != '\t')
            count = 1;
        switch (c) {
        case '"': inString = true; break;
        case '{':
        case '[': open.append(c); break;
        case '}':
        case ']':
            if (inLines) {
                longest = std::max(longest, count);
                count = 0;
            }
            if (!open.isEmpty())
                open.chop(1);
            break;
        case ',':
            if (inLines)
                ++count;
            break;
        default: break;
        }
    }
    return std::max(longest, count);
}

} // namespace

NoteJsonLimits NoteJsonLimits::forMaxLines(int maxLines)
{
    NoteJsonLimits limits;
    limits.lines = maxLines > 0 ? maxLines : kUnlimitedLines;
    limits.bytes = kHeaderBytes + qint64(limits.lines) * kBytesPerLine;
    return limits;
}

NoteJsonText ReadNoteJson(QIODevice& input, int maxLines)
{
    const NoteJsonLimits limits = NoteJsonLimits::forMaxLines(maxLines);
    NoteJsonText result;
    // Read one byte past the limit, never the whole of an oversized input; a
    // pipe gives its data a buffer at a time.
    QByteArray bytes;
    while (bytes.size() <= limits.bytes) {
        const QByteArray chunk = input.read(limits.bytes + 1 - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > limits.bytes) {
        const QString size = limits.bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(limits.bytes / (1024 * 1024))
                                                         : QStringLiteral("%1 KB").arg(limits.bytes / 1024);
        result.refusal = maxLines > 0
                             ? QStringLiteral("已达到最大行数限制：送货单数据超过 %1，最多 %2 行的送货单不会这么大，未保存。")
                                   .arg(size)
                                   .arg(limits.lines)
                             : QStringLiteral("送货单数据超过 %1 的上限（最多 %2 行），未保存。").arg(size).arg(limits.lines);
        return result;
    }
    const auto tooManyLines = [&](qsizetype lines) {
        return maxLines > 0
                   ? QStringLiteral("已达到最大行数限制，请在系统参数中设置最大行数。（送货单数据有 %1 行，最多 %2 行）")
                         .arg(lines)
                         .arg(limits.lines)
                   : QStringLiteral("送货单数据有 %1 行，超过了上限 %2 行，未保存。").arg(lines).arg(limits.lines);
    };
    if (const qsizetype lines = longestTopLevelArray(bytes); lines > limits.lines) {
        result.refusal = tooManyLines(lines);
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.refusal = QStringLiteral("送货单数据不是有效的 JSON 对象：%1（第 %2 个字节）")
                             .arg(parseError.errorString())
                             .arg(parseError.offset + 1);
        return result;
    }
    if (!doc.isObject()) {
        result.refusal = QStringLiteral("送货单数据应为一个 JSON 对象（{…}），而不是数组或单个值");
        return result;
    }
    result.note = doc.object();
    return result;
}

} // namespace qm
