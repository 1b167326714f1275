/*
 * Checks the model behind the note parameter window against the settings table. NoteParameters
 * lists the controls with their forms, turns stored rows into control values with a fallback per
 * form, validates those values, and writes them back through Settings while refreshing the session
 * snapshot. The later tests cover the readers of the same rows: NoteEditorSettings reads the table
 * as it is now, while NewNoteDefaults and NoteListSettings read only the snapshot taken at load.
 * Values travel as id-to-text maps throughout, and store() plants raw rows so the fallbacks for
 * bad text can be tested.
 */
#include "notes/NoteDefaults.h"
#include "notes/NoteEditorSettings.h"
#include "notes/NoteListSettings.h"
#include "notes/NoteParameters.h"
#include "security/FieldWords.h"
#include "store/DbError.h"
#include "store/SessionSettings.h"
#include "store/SettingDefinitions.h"
#include "store/Settings.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <algorithm>

using namespace qm;

namespace {

using Form = NoteParameter::Form;

class NoteParametersTest : public test::EngineTest {
protected:
    // Every settings row as id to text, read afresh on each call.
    QMap<int, QString> stored() { return Settings(*db).all(); }
    // Writes the text unchanged, so rows such as "abc" in a list or non-digit text in a number row
    // can be planted.
    void store(int id, const QString& value) { test::StoreSettingAsIs(*db, id, value); }

    // A value for every control that differs from the one the database
    // ships with, in the control's stored form, and passes the checks.
    NoteParameters::Values changedValues()
    {
        const QMap<int, QString> shipped = stored();
        NoteParameters::Values values;
        for (const NoteParameter& p : NoteParameters::all()) {
            const QString now = shipped.value(p.id);
            QString v;
            switch (p.form) {
            // Anything but Y turns into Y, and Y into N.
            case Form::Check: v = now == QLatin1String("Y") ? "N" : "Y"; break;
            case Form::List:
            // Next index with wrap-around: with three items a stored 2 becomes 0, and a non-number
            // reads as 0 and becomes 1.
            case Form::Options: v = QString::number((now.toInt() + 1) % int(p.items.size())); break;
            // 400 plus the id's last two digits, e.g. 1074 gives 474.
            case Form::Number: v = QString::number(400 + p.id % 100); break;
            // Position 2, which the round trip reloads with three printers.
            case Form::Printer: v = "2"; break;
            case Form::Text:
            case Form::Memo:
            case Form::EditableList: v = QStringLiteral("文本%1").arg(p.id); break;
            }
            values.insert(p.id, v);
        }
        // 1177 and 1178 both at 1 form an accepted formula pair; 1074 at 0 keeps the line rule
        // from refusing the generic numbers, as the accepted case of 0 against 5 shows; 1024 gets
        // two lines so the newline must survive the write.
        values[1072] = "12";
        values[1177] = "1"; // with weight mode 1: accepted
        values[1178] = "1";
        values[1074] = "0";
        values[1024] = QStringLiteral("第一行\n第二行");
        // Fails if any value equals its shipped row, since the round trip could then not show that
        // the row was written.
        for (const NoteParameter& p : NoteParameters::all())
            EXPECT_NE(values.value(p.id), shipped.value(p.id)) << p.id;
        return values;
    }
};

TEST_P(NoteParametersTest, EveryControlHasItsShippedRowAndIsWrittenOnce)
{
    const QMap<int, QString> rows = stored();
    QSet<int> ids;
    for (const NoteParameter& p : NoteParameters::all()) {
        EXPECT_TRUE(rows.contains(p.id)) << p.id;
        EXPECT_FALSE(ids.contains(p.id)) << "twice: " << p.id;
        ids.insert(p.id);
        EXPECT_FALSE(NoteParameters::objectName(p.id).isEmpty());
    }
    // Same set and same size: the write order names each control exactly once.
    const QList<int>& order = NoteParameters::writeOrder();
    EXPECT_EQ(QSet<int>(order.begin(), order.end()), ids);
    EXPECT_EQ(order.size(), ids.size());
    // The snapshot takes every option it holds at once, but the start-up window.
    const QList<int> session = {1011, 1026, 1068, 1069, 1070, 1073, 1074, 1075, 1076, 1077,
                                1078, 1079, 1080, 1082, 1083, 1084, 1085, 1158, 1159, 1189};
    // sessionIds is sorted before comparing, so its own order is not checked.
    QList<int> derived = NoteParameters::sessionIds();
    std::sort(derived.begin(), derived.end());
    EXPECT_EQ(derived, session);
    // Object names are built from a prefix and the id, as 1046 shows.
    EXPECT_EQ(NoteParameters::objectName(1046), QStringLiteral("cb1046"));
}

// Each control offers what its setting may hold, so the window cannot store
// a value the settings refuse, nor refuse one they take.
TEST(NoteParameterDefinitions, ControlsAgreeWithTheirSettings)
{
    using DForm = SettingDefinition::Form;
    // A plain TEST that reads only the static tables, so it runs once with no engine.
    for (const NoteParameter& p : NoteParameters::all()) {
        SCOPED_TRACE(p.id);
        const SettingDefinition* d = SettingDefinitions::find(p.id);
        ASSERT_NE(d, nullptr);
        switch (p.form) {
        case Form::Check: EXPECT_EQ(d->form, DForm::Switch); break;
        case Form::List:
        case Form::Options:
            EXPECT_EQ(d->form, DForm::Number);
            EXPECT_EQ(d->min, 0);
            // Indices run from 0 to size − 1, e.g. three items allow 0 to 2.
            EXPECT_EQ(d->max, p.items.size() - 1);
            break;
        case Form::Number:
            EXPECT_EQ(d->form, DForm::Number);
            EXPECT_EQ(p.min, d->min);
            EXPECT_EQ(p.max, d->max);
            // min below max rules out a number box that admits only one value.
            EXPECT_LT(p.min, p.max);
            break;
        case Form::Printer: EXPECT_EQ(d->form, DForm::Number); break;
        // A text control may also back a Digits definition.
        case Form::Text: EXPECT_TRUE(d->form == DForm::Text || d->form == DForm::Digits); break;
        case Form::Memo:
        case Form::EditableList: EXPECT_EQ(d->form, DForm::Text); break;
        }
    }
}

TEST_P(NoteParametersTest, RoundTripOfEveryControlInItsStoredForm)
{
    const NoteParameters::Values values = changedValues();
    SessionSettings session;
    session.load(Settings(*db));
    Settings settings(*db);
    // save writes the rows, updates the session and returns the memo texts as named variables.
    const auto variables = NoteParameters::save(settings, session, values);

    const QMap<int, QString> rows = stored();
    for (const NoteParameter& p : NoteParameters::all())
        EXPECT_EQ(rows.value(p.id), values.value(p.id)) << p.id;
    // {3, 0} gives three printers with position 0 current; the printer value 2 is in range and
    // reloads unchanged.
    EXPECT_EQ(NoteParameters::fromStored(rows, {3, 0}), values);

    // The snapshot takes its IDs at once, except the start-up choice, which
    // waits for the next start.
    EXPECT_EQ(session.value(1011), values.value(1011));
    EXPECT_EQ(session.value(1159), values.value(1159));
    EXPECT_EQ(session.value(1189), values.value(1189));
    // 1071 is held by the snapshot but is not among sessionIds, so it keeps the value loaded
    // before the save.
    EXPECT_EQ(session.value(1071), QStringLiteral("0"));
    // check finds nothing to refuse in the changed values.
    EXPECT_FALSE(NoteParameters::check(values));

    // Returned in the order 1024, 1025, 1180, each with its variable name and stored text; the
    // two-line memo arrives unchanged.
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("送货备注"), QStringLiteral("第一行\n第二行")},
        {QStringLiteral("联色说明"), QStringLiteral("文本1025")},
        {QStringLiteral("对账备注"), QStringLiteral("文本1180")},
    };
    EXPECT_EQ(variables, expected);
}

TEST_P(NoteParametersTest, LoadTakesEachFormWithItsFallback)
{
    struct Case {
        int id;
        const char16_t* stored;
        const char16_t* loaded;
    };
    // Checks are case-sensitive, so only Y is checked. List 1011 keeps 2 but turns "abc" and the
    // out-of-range 7 into 1; a blank 1159 gives 3 and −1 in 1091 gives 0. Number boxes trim blanks
    // (" 3 " becomes 3) and replace 1000 with the default 1. Texts keep their blanks. Printers
    // keep 2 out of three, fall back to the current 1 for 9 and to the default 0 for "x".
    const Case cases[] = {
        {1046, u"Y", u"Y"},   {1046, u"y", u"N"},     {1062, u"", u"N"},      // checked exactly on "Y"
        {1011, u"2", u"2"},   {1011, u"abc", u"1"},   {1011, u"7", u"1"},     // lists: index or fallback
        {1159, u"", u"3"},    {1091, u"-1", u"0"},    {1179, u" 12", u"12"},
        {1026, u"0", u"0"},   {1026, u"5", u"2"},                             // option group
        {1191, u"1000", u"1"}, {1073, u" 3 ", u"3"},                          // number boxes; out of range: the default
        {1072, u"1.5", u"1.5"}, {1025, u"  自定义  ", u"  自定义  "},         // texts as stored
        {1070, u"2", u"2"},   {1070, u"9", u"1"},     {1070, u"x", u"0"},     // printers: else the current one; no number: the default
    };
    for (const Case& c : cases) {
        // Each case plants its row and reloads the whole table; {3, 1} gives three printers with
        // position 1 current.
        store(c.id, QString::fromUtf16(c.stored));
        EXPECT_EQ(NoteParameters::fromStored(stored(), {3, 1}).value(c.id), QString::fromUtf16(c.loaded))
            << c.id << " from '" << QString::fromUtf16(c.stored).toStdString() << "'";
    }

    // Without printers the stored position stays as it is.
    store(1070, "5");
    // Without printer details, 5 is kept although three printers would refuse it.
    EXPECT_EQ(NoteParameters::fromStored(stored()).value(1070), QStringLiteral("5"));

    // A missing row leaves the control in its initial state.
    db->exec("DELETE FROM DataBaseInfo WHERE ID IN (1065, 1160, 1074, 1024)");
    // Values after the delete: check 1065 Y, 1160 at 1, 1074 at 1, memo 1024 empty.
    const NoteParameters::Values values = NoteParameters::fromStored(stored());
    EXPECT_EQ(values.value(1065), QStringLiteral("Y"));
    EXPECT_EQ(values.value(1160), QStringLiteral("1"));
    EXPECT_EQ(values.value(1074), QStringLiteral("1"));
    EXPECT_EQ(values.value(1024), QString());
}

// A number row that is no number (an older database, a hand edit) reads as
// its default: the window still opens.
TEST_P(NoteParametersTest, NonNumericNumberRowReadsAsItsDefault)
{
    // Non-digit text in a number row.
    store(1074, "十");
    EXPECT_EQ(NoteParameters::fromStored(stored()).value(1074), SettingDefinitions::defaultValue(1074));
}

TEST_P(NoteParametersTest, MissingRowIsNotCreatedBySaving)
{
    db->exec("DELETE FROM DataBaseInfo WHERE ID = 1047");
    NoteParameters::Values values = NoteParameters::fromStored(stored());
    // Both values are set, but only 1046, whose row exists, is written; the deleted 1047 row is
    // not inserted again.
    values[1047] = "Y";
    values[1046] = "Y";
    SessionSettings session;
    Settings settings(*db);
    NoteParameters::save(settings, session, values);
    EXPECT_FALSE(stored().contains(1047));
    EXPECT_EQ(stored().value(1046), QStringLiteral("Y"));
}

TEST_P(NoteParametersTest, RefusesRepeatedFormulasAndTooFewMaximumLines)
{
    struct Case {
        int quantityMode, weightMode, maxLines, defaultLines;
        const char16_t* refusal; // "" accepted
        int focus;
    };
    // Formula pairs 1/1, 0/4 and 1/0 pass, while 1/2, 2/4 and 2/3 are refused with focus on 1178.
    // A maximum of 0 accepts a default of 5, 3 below 5 is refused with focus on 1191, and 5
    // against 5 passes.
    const Case cases[] = {
        {1, 1, 0, 1, u"", 0},
        {1, 2, 0, 1, u"重复的计算公式！", 1178},
        {2, 4, 0, 1, u"重复的计算公式！", 1178},
        {2, 3, 0, 1, u"重复的计算公式！", 1178},
        {0, 4, 0, 1, u"", 0},
        {1, 0, 0, 1, u"", 0},
        {0, 0, 0, 5, u"", 0},
        {0, 0, 3, 5, u"默认行数不能大于只可输入行数", 1191},
        {0, 0, 5, 5, u"", 0},
        {1, 2, 3, 5, u"重复的计算公式！", 1178}, // the formulas are checked first
    };
    for (const Case& c : cases) {
        // Starts from initialValues so only the four ids under test vary.
        NoteParameters::Values values = NoteParameters::initialValues();
        values[1177] = QString::number(c.quantityMode);
        values[1178] = QString::number(c.weightMode);
        values[1074] = QString::number(c.maxLines);
        values[1191] = QString::number(c.defaultLines);
        const auto refusal = NoteParameters::check(values);
        const QString expected = QString::fromUtf16(c.refusal);
        SCOPED_TRACE(testing::Message() << c.quantityMode << "/" << c.weightMode << " lines " << c.maxLines << "/"
                                        << c.defaultLines);
        // No refusal compares as empty text with focus 0.
        EXPECT_EQ(refusal ? refusal->text : QString(), expected);
        EXPECT_EQ(refusal ? refusal->focusId : 0, c.focus);
    }
}

TEST_P(NoteParametersTest, CustomWordsRenameCaptionsWithoutBlanks)
{
    FieldWords words;
    words.load(*db);
    // Freshly loaded words rename nothing, and an empty rename list returns the caption untouched,
    // leading blanks included.
    EXPECT_TRUE(NoteParameters::renamedWords(words).isEmpty());
    EXPECT_EQ(NoteParameters::renameCaption(QStringLiteral("  业务员来源："), {}), QStringLiteral("  业务员来源："));

    // A word equal to its default, or blank, renames nothing.
    db->exec("UPDATE tSysField SET fNameB = ? WHERE fCode = '016'", {QStringLiteral("数量")});
    db->exec("UPDATE tSysField SET fNameB = ? WHERE fCode = '017'", {QStringLiteral("  ")});
    // 011's new word keeps its inner blank in the pair list.
    db->exec("UPDATE tSysField SET fNameB = ? WHERE fCode = '011'", {QStringLiteral("货 品")});
    db->exec("UPDATE tSysField SET fNameB = ? WHERE fCode = '001'", {QStringLiteral("发货")});
    words.load(*db);
    const auto renamed = NoteParameters::renamedWords(words);
    const QList<QPair<QString, QString>> expected = {{QStringLiteral("送货"), QStringLiteral("发货")},
                                                     {QStringLiteral("产品"), QStringLiteral("货 品")}};
    // Only 001 and 011 come back, in this order; 016, set equal to its default, and the blank 017
    // are left out.
    EXPECT_EQ(renamed, expected);

    // With renames, captions come out without blanks: the new word lands without its inner blank,
    // and the blank between the two numbered parts goes too, although neither part holds a renamed
    // word.
    EXPECT_EQ(NoteParameters::renameCaption(QStringLiteral("启用产品编号检索功能"), renamed),
              QStringLiteral("启用货品编号检索功能"));
    EXPECT_EQ(NoteParameters::renameCaption(QStringLiteral("显示产品资料成本价"), renamed),
              QStringLiteral("显示货品资料成本价"));
    EXPECT_EQ(NoteParameters::renameCaption(QStringLiteral("⑴白存根 ⑵红客户"), renamed),
              QStringLiteral("⑴白存根⑵红客户"));
}

TEST_P(NoteParametersTest, EditorFollowsTheSettingsTableAsItIsNow)
{
    store(1048, "N");   // itemcode hidden
    store(1187, "Y");   // Countt2 shown
    store(1055, "x");   // cbj: only "N" hides
    store(1062, "N");   // price read-only
    store(1166, "N");   // Weight read-only
    store(1153, "N");
    store(1067, "3");
    store(1081, "");    // anything but "N" keeps one template
    store(1047, "N");
    store(1190, "Y");
    store(1191, "abc");

    // load reads the table directly, so the rows stored just above take effect.
    const NoteEditorSettings s = NoteEditorSettings::load(Settings(*db));
    EXPECT_FALSE(s.columnShown("itemcode"));
    // Column names match whatever their case.
    EXPECT_FALSE(s.columnShown("ITEMCODE"));
    EXPECT_TRUE(s.columnShown("Countt2"));
    EXPECT_TRUE(s.columnShown("cbj"));
    EXPECT_FALSE(s.columnShown("custom1")); // shipped "N"
    // 1062 and 1166 at N make price and weight read-only; money stays editable.
    EXPECT_TRUE(s.columnReadOnly("price"));
    EXPECT_TRUE(s.columnReadOnly("weight"));
    EXPECT_FALSE(s.columnReadOnly("money"));
    EXPECT_FALSE(s.lookupSpec);
    EXPECT_TRUE(s.lookupCustomerCode);
    EXPECT_TRUE(s.completeItemName);
    // 1067 at 3 selects NewNote; at 7, further down, it gives Nothing.
    EXPECT_EQ(s.afterSave, NoteEditorSettings::AfterSave::NewNote);
    EXPECT_TRUE(s.singleNoteTemplate);
    EXPECT_FALSE(s.allowBatchDelete);
    EXPECT_TRUE(s.editOnlyUnsigned);
    // 1191 stored as "abc" still yields one blank line.
    EXPECT_EQ(s.blankLines, 1);

    store(1081, "N");
    store(1067, "7");
    const NoteEditorSettings t = NoteEditorSettings::load(Settings(*db));
    EXPECT_FALSE(t.singleNoteTemplate);
    EXPECT_EQ(t.afterSave, NoteEditorSettings::AfterSave::Nothing);

    // The credit warning and the signer's name count from the moment they are stored.
    EXPECT_FALSE(NoteEditorSettings::warnsOverCreditLimit(Settings(*db)));
    EXPECT_FALSE(NoteEditorSettings::asksSignerName(Settings(*db)));
    store(1046, "Y");
    store(1066, "Y");
    EXPECT_TRUE(NoteEditorSettings::warnsOverCreditLimit(Settings(*db)));
    EXPECT_TRUE(NoteEditorSettings::asksSignerName(Settings(*db)));
}

// A new note's defaults and the first list come from the session's snapshot:
// a change stored meanwhile by another seat waits for the next login.
TEST_P(NoteParametersTest, NewNoteAndFirstListFollowTheSnapshot)
{
    store(1073, "2");
    store(1075, QStringLiteral("HT-01"));
    store(1079, QStringLiteral("顺丰"));
    store(1159, "0");
    store(1084, "Y");
    SessionSettings session;
    // The session is loaded between the two rounds of stores; the second round changes only the
    // table.
    session.load(Settings(*db));
    store(1073, "9");
    store(1075, QStringLiteral("HT-99"));
    store(1159, "1");
    store(1084, "N");

    // The values come from the first round: 2 days, the first contract text and the first post
    // name; the car number stays empty.
    const NewNoteDefaults note = NewNoteDefaults::fromSession(session);
    EXPECT_EQ(note.deliveryDays, 2);
    EXPECT_EQ(note.contractNo, QStringLiteral("HT-01"));
    EXPECT_EQ(note.postName, QStringLiteral("顺丰"));
    EXPECT_EQ(note.carNumber, QString());

    // The list settings also come from the first round rather than from the later rows.
    const NoteListSettings list = NoteListSettings::fromSession(session);
    EXPECT_EQ(list.period, NotePeriod::Today);
    EXPECT_TRUE(list.hideSigned);
    EXPECT_FALSE(list.hidePaid);
    EXPECT_FALSE(list.hidePrinted);
}

TEST_P(NoteParametersTest, EachLookUpSwitchReachesItsOwnBox)
{
    struct Case {
        int id;
        const char* column;
        bool complete; // the auto-match switch rather than the look-up one
    };
    const Case cases[] = {
        {1149, "clientcode", false}, {1150, "clientname", false}, {1151, "itemcode", false},
        {1152, "itemname", false},   {1153, "spec", false},       {1154, "color", false},
        {1155, "unit", false},       {1185, "clientname", true},  {1186, "itemname", true},
        {1188, "spec", true},
    };
    const char* columns[] = {"clientcode", "clientname", "itemcode", "itemname", "spec", "color", "unit", "countt"};
    // Each pass sets only its own switch to Y and all the others to N, then checks every column,
    // so a switch that reaches the wrong box, or none, fails.
    for (const Case& on : cases) {
        for (const Case& c : cases)
            store(c.id, c.id == on.id ? "Y" : "N");
        const NoteEditorSettings s = NoteEditorSettings::load(Settings(*db));
        for (const char* column : columns) {
            const bool mine = QLatin1String(column) == QLatin1String(on.column);
            // lookupFor is asked with the upper-case column name.
            const NoteEditorSettings::Lookup l = s.lookupFor(QString::fromLatin1(column).toUpper());
            // The look-up switch sets only openOnTyping and the auto-match switch only complete;
            // countt, which no switch names, must get neither.
            EXPECT_EQ(l.openOnTyping, mine && !on.complete) << on.id << " " << column;
            EXPECT_EQ(l.complete, mine && on.complete) << on.id << " " << column;
        }
    }
}

// Instantiates the parameterized cases of this fixture; the plain TEST above runs without it.
QM_ON_BOTH_ENGINES(NoteParametersTest);

} // namespace
