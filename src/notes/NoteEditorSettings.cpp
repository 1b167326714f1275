/*
 * Reads the note editor's options from the settings table into a `NoteEditorSettings`. Two fixed
 * tables pair setting ids with line columns that an "N" hides or makes read-only; further ids turn
 * on lookups and completion per column, choose the step after saving, and set batch deletion,
 * editing only unsigned notes, the single template and the count of blank lines. Column queries
 * compare names without regard to case. Two static helpers read a single option without loading
 * the rest.
 */
#include "notes/NoteEditorSettings.h"

#include "store/SettingValue.h"
#include "store/Settings.h"

#include <QMap>

#include <algorithm>

namespace qm {

namespace {

bool containsNoCase(const QSet<QString>& set, const QString& column)
{
    // A linear scan is used because a `QSet` lookup is case-sensitive; "weight" still matches a
    // stored "Weight".
    return std::any_of(set.begin(), set.end(),
                       [&](const QString& c) { return c.compare(column, Qt::CaseInsensitive) == 0; });
}

} // namespace

const QList<QPair<int, QString>>& NoteEditorSettings::shownColumnSwitches()
{
    // Built once on the first call and shared afterwards; each id controls the column it is paired
    // with.
    static const QList<QPair<int, QString>> switches = {
        {1048, QStringLiteral("itemcode")}, {1049, QStringLiteral("spec")},     {1051, QStringLiteral("unit")},
        {1050, QStringLiteral("color")},    {1052, QStringLiteral("countt")},   {1053, QStringLiteral("price")},
        {1054, QStringLiteral("money")},    {1055, QStringLiteral("cbj")},      {1056, QStringLiteral("cb")},
        {1057, QStringLiteral("lr")},       {1058, QStringLiteral("bz")},       {1059, QStringLiteral("OrderNo")},
        {1060, QStringLiteral("zk")},       {1061, QStringLiteral("TypeName")}, {1086, QStringLiteral("Custom1")},
        {1087, QStringLiteral("Custom2")},  {1088, QStringLiteral("Custom3")},  {1089, QStringLiteral("Custom4")},
        {1090, QStringLiteral("Custom5")},  {1181, QStringLiteral("UnitWeight")}, {1182, QStringLiteral("Weight")},
        {1187, QStringLiteral("Countt2")},
    };
    return switches;
}

const QList<QPair<int, QString>>& NoteEditorSettings::editableColumnSwitches()
{
    static const QList<QPair<int, QString>> switches = {
        {1062, QStringLiteral("price")},
        {1063, QStringLiteral("money")},
        {1064, QStringLiteral("unit")},
        {1166, QStringLiteral("Weight")},
    };
    return switches;
}

NoteEditorSettings::Lookup NoteEditorSettings::lookupFor(const QString& column) const
{
    // Each answer pairs "lookup on" with "completion on"; code, color and unit columns never
    // complete, and any other column gets a default `Lookup`.
    const auto is = [&](const char* name) { return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("clientcode"))
        return {lookupCustomerCode, false};
    if (is("clientname"))
        return {lookupCustomerName, completeCustomerName};
    if (is("itemcode"))
        return {lookupItemCode, false};
    if (is("itemname"))
        return {lookupItemName, completeItemName};
    if (is("spec"))
        return {lookupSpec, completeSpec};
    if (is("color"))
        return {lookupColor, false};
    if (is("unit"))
        return {lookupUnit, false};
    return {};
}

bool NoteEditorSettings::columnShown(const QString& column) const
{
    // A column absent from the switch table is never hidden, so it is always shown.
    return !containsNoCase(hiddenColumns, column);
}

bool NoteEditorSettings::columnReadOnly(const QString& column) const
{
    return containsNoCase(readOnlyColumns, column);
}

NoteEditorSettings NoteEditorSettings::load(const Settings& settings)
{
    const QMap<int, QString> rows = settings.all();
    const auto on = [&](int id) { return SettingValue::isOn(rows.value(id)); };
    // Only an exact "N" counts: a missing id reads as empty and leaves the column shown or
    // editable and batch deletion allowed.
    const auto no = [&](int id) { return rows.value(id) == QLatin1String("N"); };

    NoteEditorSettings s;
    for (const auto& [id, column] : shownColumnSwitches()) {
        if (no(id))
            s.hiddenColumns.insert(column);
    }
    for (const auto& [id, column] : editableColumnSwitches()) {
        if (no(id))
            s.readOnlyColumns.insert(column);
    }

    s.lookupCustomerCode = on(1149);
    s.lookupCustomerName = on(1150);
    s.lookupItemCode = on(1151);
    s.lookupItemName = on(1152);
    s.lookupSpec = on(1153);
    s.lookupColor = on(1154);
    s.lookupUnit = on(1155);
    s.completeCustomerName = on(1185);
    s.completeItemName = on(1186);
    s.completeSpec = on(1188);

    const int afterSave = SettingValue::toInt(rows.value(1067), 0);
    // Values 1 to 3 select an after-save step; anything else, a missing row included (read as 0),
    // means nothing happens after saving.
    s.afterSave = afterSave >= 1 && afterSave <= 3 ? AfterSave(afterSave) : AfterSave::Nothing;

    s.allowBatchDelete = !no(1047);
    s.editOnlyUnsigned = on(1190);
    s.singleNoteTemplate = !no(1081);

    // An unreadable or missing value gives one blank line.
    s.blankLines = SettingValue::toInt(rows.value(1191), 1);
    return s;
}

bool NoteEditorSettings::warnsOverCreditLimit(const Settings& settings)
{
    // Reads the single id through `text` rather than loading the whole table as `load` does.
    return SettingValue::isOn(settings.text(1046));
}

bool NoteEditorSettings::asksSignerName(const Settings& settings)
{
    return SettingValue::isOn(settings.text(1066));
}

} // namespace qm
