/*
 * Backs the system parameters window without its widgets. It loads and saves the numbering rules
 * of BillInfo and the field words of tSysField, turns stored setting rows into control values,
 * checks them and writes them back. SystemParameters::save writes the settings, rules and words
 * inside one transaction and refreshes the session snapshot only after the commit. The choice
 * lists are function-local statics, built once and returned by reference.
 */
#include "maintenance/SystemParameters.h"

#include "store/Database.h"
#include "store/SessionSettings.h"
#include "store/SettingDefinitions.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace qm {

namespace NumberingRules {

const QStringList& ruleChoices()
{
    // Each entry's position matches the date format at the same index in sample(); the empty entry
    // has no format and is handled before that lookup.
    static const QStringList choices = {QStringLiteral("月日"), QStringLiteral("月-日"), QStringLiteral("年月日"),
                                        QStringLiteral("年-月-日"), QString()};
    return choices;
}

const QStringList& widthChoices()
{
    static const QStringList choices = {QStringLiteral("001"), QStringLiteral("0001"), QStringLiteral("00001"),
                                        QStringLiteral("000001"), QStringLiteral("0000001")};
    return choices;
}

const QList<RestartMode>& restartModes()
{
    static const QList<RestartMode> modes = {
        {QStringLiteral("3"), QStringLiteral("每日重新从1开始递增"),
         QStringLiteral("示例：XSD-0103-001 … XSD-0103-009，XSD-0104-001 … XSD-0104-009")},
        {QStringLiteral("2"), QStringLiteral("每月重新从1开始递增"),
         QStringLiteral("示例：XSD-0103-001 … XSD-0131-099，XSD-0201-001 … XSD-0228-099")},
        {QStringLiteral("1"), QStringLiteral("顺序号一直递增"),
         QStringLiteral("示例：XSD-0103-001 … XSD-0103-009，XSD-0104-010 … XSD-0104-019")},
    };
    return modes;
}

QString cleanPrefix(const QString& typed)
{
    QString prefix = typed;
    // The letters are removed before truncating, so "ABECDEF" becomes "ABCDF", with five
    // characters left after the removal.
    prefix.remove(QLatin1Char('E')).remove(QLatin1Char('e'));
    return prefix.left(5);
}

QString sample(const QString& prefix, const QString& rule, const QString& width, const QString& previous,
               const QDate& today)
{
    static const QStringList formats = {QStringLiteral("MMdd"), QStringLiteral("MM-dd"), QStringLiteral("yyyyMMdd"),
                                        QStringLiteral("yyyy-MM-dd")};
    const int index = int(ruleChoices().indexOf(rule));
    // An unknown rule, such as a stored value outside the choices, leaves the sample as it was.
    if (index < 0)
        return previous;
    if (rule.isEmpty())
        return prefix + width;
    const QString dash = prefix.isEmpty() ? QString() : QStringLiteral("-");
    // With "XSD", "月日" and "001" on a day with month 01 and day 03, this gives "XSD" + "-" +
    // "0103" + "-" + "001" = "XSD-0103-001". An empty prefix drops the first dash and gives
    // "0103-001".
    return prefix + dash + today.toString(formats.at(index)) + QLatin1Char('-') + width;
}

QList<NumberingRule> load(Database& db)
{
    QList<NumberingRule> rules;
    QSqlQuery q = db.query(QStringLiteral("SELECT A_ID, A_ClassName, A_BillName, A_CodePre, A_CodeRule, A_CodeMax, "
                                          "A_CodeSample, A_AllowEdit, A_AutoCode FROM BillInfo ORDER BY A_ID"));
    while (q.next()) {
        NumberingRule r;
        r.id = q.value(0).toInt();
        r.className = q.value(1).toString();
        r.billName = q.value(2).toString();
        r.prefix = q.value(3).toString();
        r.rule = q.value(4).toString();
        r.width = q.value(5).toString();
        r.sample = q.value(6).toString();
        // Any nonzero stored flag counts as true, while save writes -1 for true.
        r.allowEdit = q.value(7).toInt() != 0;
        r.autoCode = q.value(8).toInt() != 0;
        rules << r;
    }
    return rules;
}

void save(Database& db, const QList<NumberingRule>& rules)
{
    // The updates commit only after every rule has run, and an exception from exec skips the
    // commit. UPDATE only changes existing rows, so a rule whose A_ID is absent adds nothing.
    Transaction t(db);
    for (const NumberingRule& r : rules)
        db.exec(QStringLiteral("UPDATE BillInfo SET A_CodePre = ?, A_CodeRule = ?, A_CodeMax = ?, A_CodeSample = ?, "
                               "A_AllowEdit = ?, A_AutoCode = ? WHERE A_ID = ?"),
                {r.prefix, r.rule, r.width, r.sample, r.allowEdit ? -1 : 0, r.autoCode ? -1 : 0, r.id});
    t.commit();
}

} // namespace NumberingRules

namespace FieldWordRows {

QList<FieldWordRow> load(Database& db)
{
    QList<FieldWordRow> rows;
    QSqlQuery q = db.query(QStringLiteral("SELECT fCode, fNameA, fNameB, fBit FROM tSysField ORDER BY fCode"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0});
    return rows;
}

void save(Database& db, const QList<FieldWordRow>& rows)
{
    Transaction t(db);
    for (const FieldWordRow& r : rows)
        db.exec(QStringLiteral("UPDATE tSysField SET fNameB = ?, fBit = ? WHERE fCode = ?"),
                {r.customWord.left(30), r.required ? -1 : 0, r.code});
    t.commit();
}

} // namespace FieldWordRows

namespace SystemParameters {

QString title()
{
    return QStringLiteral("系统参数设置");
}

QString hint()
{
    return QStringLiteral("可设置系统参数，单据编号的命名规则及其他一些基本参数。");
}

const QList<int>& writeOrder()
{
    // Built once, on the first call: 42 IDs in write order, with the consecutive runs filled in by
    // loops.
    static const QList<int> order = [] {
        QList<int> ids = {1012, 1027, 1028, 1029, 1156, 1157, 1030, 1031, 1032, 1033};
        for (int id = 1093; id <= 1101; ++id)
            ids << id;
        ids << 1124 << 1125 << 1126 << 1127 << 1128 << 1129 << 1130 << 1131;
        for (int id = 1138; id <= 1143; ++id)
            ids << id;
        ids << 1146 << 1147;
        for (int id = 1161; id <= 1165; ++id)
            ids << id;
        ids << 1183 << 1184;
        return ids;
    }();
    return order;
}

const QList<int>& sessionIds()
{
    // Every ID here also appears in writeOrder(), so save() can refresh the session from the rows
    // it has just written.
    static const QList<int> ids = {1027, 1028, 1029, 1030, 1031, 1032, 1033, 1126, 1127,
                                   1156, 1157, 1161, 1162, 1163, 1164, 1165};
    return ids;
}

Values fromStored(const QMap<int, QString>& rows, const QString& defaultBackupFolder)
{
    Values v;
    // First, every written ID gets the effective value of its stored text; the steps below then
    // override the IDs whose stored text needs correcting.
    for (int id : writeOrder())
        v[id] = SettingDefinitions::effective(id, rows.value(id));
    const auto number = [&](int id, int fallback) {
        const SettingDefinition* d = SettingDefinitions::find(id);
        // Uses the fallback when the stored text is not a number, then clamps into the
        // definition's range. For example, a stored "abc" for 1029 gives 30 before clamping.
        v[id] = QString::number(std::clamp(SettingValue::toInt(rows.value(id), fallback), d->min, d->max));
    };
    number(1029, 30);
    number(1157, 50);
    number(1031, 100);
    number(1032, 30);
    const QString folder = rows.value(1030);
    // The stored folder is kept only if it is a directory now; otherwise the default is shown with
    // native separators.
    v[1030] = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::toNativeSeparators(defaultBackupFolder);
    bool keepDays = true;
    try {
        keepDays = SettingValue::toBool(rows.value(1033));
    } catch (...) {
        keepDays = false;
    }
    v[1033] = SettingValue::fromBool(keepDays);
    for (int id = 1161; id <= 1165; ++id) {
        const SettingDefinition* d = SettingDefinitions::find(id);
        // A mask not among its definition's choices becomes empty, and save() then leaves that
        // mask untouched.
        v[id] = d->masks.contains(rows.value(id)) ? rows.value(id) : QString();
    }
    return v;
}

std::optional<Refusal> check(const Values& values)
{
    const QString folder = values.value(1030);
    // A path of only spaces counts as missing. The refusal names 1030 so that the window can focus
    // that control.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return Refusal{QStringLiteral("备份数据存放目录不存在，请重新选择！"), 1030};
    return std::nullopt;
}

void save(Database& db, SessionSettings& session, const Values& values, const QList<NumberingRule>& rules,
          const std::optional<QList<FieldWordRow>>& words)
{
    QList<QPair<int, QString>> rows;
    for (int id : writeOrder()) {
        // A mask left unchosen keeps what is stored.
        if (values.contains(id) && !(id >= 1161 && id <= 1165 && values.value(id).isEmpty()))
            rows.append({id, values.value(id)});
    }
    {
        Transaction t(db);
        // Settings, rules and field words share this one transaction; if any of them throws,
        // commit is never reached.
        Settings(db).setMany(rows);
        NumberingRules::save(db, rules);
        if (words)
            FieldWordRows::save(db, *words);
        t.commit();
    }
    // This runs after the commit, so a failed write leaves the session snapshot as it was.
    for (const auto& [id, text] : rows)
        if (sessionIds().contains(id))
            session.refresh(id, text);
}

const QStringList& timeServers()
{
    // The first entry is the default offered for 1125.
    static const QStringList servers = {QStringLiteral("time.nist.gov"), QStringLiteral("time-a-g.nist.gov"),
                                        QStringLiteral("time-b-g.nist.gov"), QStringLiteral("time-c-g.nist.gov"),
                                        QStringLiteral("time-d-g.nist.gov"), QStringLiteral("utcnist.colorado.edu"),
                                        QStringLiteral("utcnist2.colorado.edu")};
    return servers;
}

} // namespace SystemParameters

} // namespace qm
