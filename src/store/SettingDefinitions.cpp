#include "store/SettingDefinitions.h"

#include "store/SettingValue.h"
#include "store/ShippedRows.h"
#include "store/DbError.h"

#include <QHash>
#include <QRegularExpression>

namespace qm::SettingDefinitions {

namespace {

using Form = SettingDefinition::Form;

QStringList numberMasks()
{
    return {QStringLiteral("###0"),      QStringLiteral("###0.0"),    QStringLiteral("###0.00"),
            QStringLiteral("###0.000"),  QStringLiteral("###0.0000"), QStringLiteral("###0.#"),
            QStringLiteral("###0.##"),   QStringLiteral("###0.###"),  QStringLiteral("###0.####"),
            QStringLiteral("#,##0"),     QStringLiteral("#,##0.0"),   QStringLiteral("#,##0.00"),
            QStringLiteral("#,##0.000"), QStringLiteral("#,##0.0000"), QStringLiteral("#,##0.#"),
            QStringLiteral("#,##0.##"),  QStringLiteral("#,##0.###"), QStringLiteral("#,##0.####")};
}

// Prices and money may also show the currency sign.
QStringList moneyMasks()
{
    QStringList masks = numberMasks();
    for (const QString& m : numberMasks())
        if (m.startsWith(QLatin1String("#,##0")))
            masks << QStringLiteral("￥") + m;
    return masks;
}

QHash<int, SettingDefinition> buildTable()
{
    QHash<int, SettingDefinition> table;
    const auto add = [&table](int id, Form form) -> SettingDefinition& {
        SettingDefinition& d = table[id];
        d.id = id;
        d.form = form;
        return d;
    };
    const auto number = [&add](int id, int min, int max) -> SettingDefinition& {
        SettingDefinition& d = add(id, Form::Number);
        d.min = min;
        d.max = max;
        return d;
    };
    const auto switches = [&add](int first, int last) {
        for (int id = first; id <= last; ++id)
            add(id, Form::Switch);
    };

    // The ranges are those of the windows' lists and number boxes.
    number(1011, 0, 3);  // price source
    number(1012, 1, 3);  // numbering restart
    number(1026, 0, 2);  // legend alignment
    number(1029, 1, 999); // backup age in days
    number(1031, 0, 10000); // log rows, 0 = no limit
    number(1032, 1, 31);  // log days kept
    number(1041, 0, 2);   // message after save or print
    number(1067, 0, 3);   // after saving a note
    number(1070, 0, 999); // printer's position in the list
    number(1071, 0, 2);   // note window after login
    number(1073, 0, 999); // days added to the delivery date
    number(1074, 0, 999); // lines per note, 0 = no limit
    number(1091, 0, 2);   // salesman source
    number(1092, 0, 3);   // note remark source
    number(1147, 1, 65535).emptyAllowed = true; // update port, blank = 280
    number(1157, 1, 1024); // compaction size in MB
    number(1159, 0, 4);   // list period
    number(1160, 0, 2);   // product scope
    number(1177, 0, 2);   // quantity mode
    number(1178, 0, 4);   // weight mode
    number(1179, 0, 12);  // total mode
    number(1191, 0, 999); // blank lines of a new note

    add(1033, Form::Boolean);
    add(1045, Form::Boolean);
    for (int id = 1093; id <= 1100; ++id)
        add(id, Form::Colour);
    add(1127, Form::Colour);
    add(1126, Form::FontStyle);
    for (int id : {1161, 1164, 1165})
        add(id, Form::Mask).masks = numberMasks();
    for (int id : {1162, 1163})
        add(id, Form::Mask).masks = moneyMasks();
    add(1072, Form::Digits).maxLength = 9;

    for (int id : {1024, 1025, 1030, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1044, 1125, 1129, 1146, 1180, 1200,
                   1201, 1202, 1203})
        add(id, Form::Text);
    // Defaults of a new note's header fields, which hold 50 characters.
    for (int id = 1075; id <= 1079; ++id)
        add(id, Form::Text).maxLength = 50;
    for (int id = 9001; id <= 9004; ++id)
        add(id, Form::DeveloperWord);

    switches(1027, 1028);
    switches(1042, 1043);
    switches(1046, 1066);
    switches(1068, 1069);
    switches(1080, 1090);
    switches(1101, 1109);
    switches(1116, 1118);
    switches(1121, 1124);
    add(1128, Form::Switch);
    switches(1130, 1131);
    switches(1138, 1143);
    switches(1149, 1156);
    add(1158, Form::Switch);
    switches(1166, 1176);
    switches(1181, 1190);
    return table;
}

const QHash<int, SettingDefinition>& table()
{
    static const QHash<int, SettingDefinition> t = buildTable();
    return t;
}

struct Shipped {
    QString value;
    QString name;
};

const QHash<int, Shipped>& shipped()
{
    static const QHash<int, Shipped> rows = [] {
        QHash<int, Shipped> result;
        const ShippedTable t = readShippedTable(QStringLiteral(":/seed/DataBaseInfo.tsv"));
        const int id = t.column(QStringLiteral("ID"));
        const int value = t.column(QStringLiteral("A_Value"));
        const int meaning = t.column(QStringLiteral("Meaning"));
        static const QRegularExpression end(QStringLiteral("[：，（]"));
        for (const QStringList& row : t.rows) {
            const QString text = row.value(meaning);
            const qsizetype cut = text.indexOf(end);
            result.insert(row.value(id).toInt(), {row.value(value), cut < 0 ? text : text.left(cut)});
        }
        return result;
    }();
    return rows;
}

// Why `text` is not a value of `d`, as the end of a sentence; "" when it is.
// `strict` holds a writer to the exact forms; a reader accepts what the
// program has always read the same way.
QString problem(const SettingDefinition& d, const QString& text, bool strict)
{
    switch (d.form) {
    case Form::Switch:
        if (!strict || text == QLatin1String("Y") || text == QLatin1String("N"))
            return {};
        return QStringLiteral("应为 Y 或 N");
    case Form::Number: {
        if (d.emptyAllowed && text.trimmed().isEmpty())
            return {};
        bool ok = false;
        const qlonglong value = text.trimmed().toLongLong(&ok);
        if (ok && value >= d.min && value <= d.max)
            return {};
        return QStringLiteral("应为 %1 至 %2 的整数%3")
            .arg(d.min)
            .arg(d.max)
            .arg(d.emptyAllowed ? QStringLiteral("，或留空") : QString());
    }
    case Form::Boolean:
        if (text == QLatin1String("-1") || text == QLatin1String("0"))
            return {};
        if (!strict) {
            try {
                SettingValue::toBool(text);
                return {};
            } catch (const ConversionError&) {
            }
        }
        return QStringLiteral("应为 -1 或 0");
    case Form::Colour:
        try {
            SettingValue::toColor(text);
            return {};
        } catch (const ConversionError&) {
        }
        return QStringLiteral("应为 $ 加 8 位十六进制数字，如 $000000FF");
    case Form::FontStyle:
        if (text.size() == 3 && QString(text).remove(QLatin1Char('0')).remove(QLatin1Char('1')).isEmpty())
            return {};
        return QStringLiteral("应为三个 0 或 1（粗体、斜体、下划线）");
    case Form::Mask:
        if (d.masks.contains(text))
            return {};
        return QStringLiteral("应为以下格式之一：") + d.masks.join(QStringLiteral("、"));
    case Form::Digits: {
        // A quantity: digits with at most one decimal point, as its box takes them.
        static const QRegularExpression digits(QStringLiteral("^([0-9]+(\\.[0-9]*)?)?$"));
        if (digits.match(text).hasMatch() && (d.maxLength < 0 || text.size() <= d.maxLength))
            return {};
        return QStringLiteral("应为不超过 %1 位的数字（可带一个小数点），或留空").arg(d.maxLength);
    }
    case Form::Text:
        if (d.maxLength < 0 || text.size() <= d.maxLength)
            return {};
        return QStringLiteral("不能超过 %1 个字符").arg(d.maxLength);
    case Form::DeveloperWord:
        if (!strict || text.isEmpty() || text.startsWith(QLatin1String("$argon2id$")))
            return {};
        return QStringLiteral("口令只保存其散列，请用 quillmark-cli developer-word 设置");
    }
    return {};
}

// A stored value as messages quote it: long texts shortened.
QString quoted(const QString& text)
{
    constexpr int kShown = 40;
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("…");
}

} // namespace

const SettingDefinition* find(int id)
{
    auto it = table().constFind(id);
    return it == table().constEnd() ? nullptr : &*it;
}

QString title(int id)
{
    const QString name = shipped().value(id).name;
    return name.isEmpty() ? QStringLiteral("系统参数 %1").arg(id) : QStringLiteral("系统参数 %1（%2）").arg(id).arg(name);
}

QString defaultValue(int id)
{
    return shipped().value(id).value;
}

namespace {

std::optional<QString> refusalOf(int id, const QString& text, bool strict)
{
    const SettingDefinition* d = find(id);
    if (!d)
        return std::nullopt;
    const QString why = problem(*d, text, strict);
    if (why.isEmpty())
        return std::nullopt;
    return QStringLiteral("%1的值“%2”无效：%3。").arg(title(id), quoted(text), why);
}

} // namespace

std::optional<QString> refusal(int id, const QString& text)
{
    return refusalOf(id, text, true);
}

std::optional<QString> unreadable(int id, const QString& text)
{
    return refusalOf(id, text, false);
}

QString effective(int id, const QString& stored, bool* fellBack)
{
    if (fellBack)
        *fellBack = false;
    const SettingDefinition* d = find(id);
    if (!d || problem(*d, stored, false).isEmpty())
        return stored;
    if (fellBack)
        *fellBack = true;
    return defaultValue(id);
}

QString fallbackNotice(int id, const QString& stored)
{
    return QStringLiteral("%1的值“%2”无效，已按默认值“%3”使用。").arg(title(id), quoted(stored), defaultValue(id));
}

} // namespace qm::SettingDefinitions
