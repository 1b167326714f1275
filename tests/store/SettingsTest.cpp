/*
 * Checks the settings layer from text up to the database: SettingValue's readers and writers for
 * switches, integers, booleans, colours and font styles, SettingDefinitions' per-id acceptance of
 * texts, the typed views built from a SessionSettings snapshot, and Settings reading and writing
 * DataBaseInfo rows. The database tests run through EngineTest on both engines, each with a fresh
 * schema and the shipped rows, and some corrupt rows with raw SQL to see how reads fall back to
 * defaults and log. A SessionSettings is filled by load from a Settings or by refresh per id, and
 * keeps only the ids it holds.
 */
#include "store/DbError.h"
#include "store/DisplaySettings.h"
#include "store/SessionSettings.h"
#include "store/SettingDefinitions.h"
#include "store/SettingValue.h"
#include "store/Settings.h"
#include "store/StartSettings.h"
#include "support/TestDatabase.h"

using namespace qm;

namespace {

TEST(SettingValueTest, SwitchesAreOnOnlyForCapitalY)
{
    // Only the exact text "Y" is on; lower case, padding, "Yes" and "1" all read as off.
    EXPECT_TRUE(SettingValue::isOn("Y"));
    for (const char* off : {"y", "N", "", " Y", "Yes", "1"})
        EXPECT_FALSE(SettingValue::isOn(QString::fromLatin1(off))) << off;
}

TEST(SettingValueTest, IntegersWithAndWithoutDefault)
{
    EXPECT_EQ(SettingValue::toInt("30"), 30);
    EXPECT_EQ(SettingValue::toInt("-5"), -5);
    // With a default, unreadable or empty text gives the default; without one, the same texts
    // throw ConversionError, and trailing junk such as "1x" is refused rather than read as 1.
    EXPECT_EQ(SettingValue::toInt("abc", 100), 100);
    EXPECT_EQ(SettingValue::toInt("", 1), 1);
    EXPECT_THROW(SettingValue::toInt("1x"), ConversionError);
    EXPECT_THROW(SettingValue::toInt(""), ConversionError);
}

TEST(SettingValueTest, BooleanText)
{
    // "-1", "1" and "True" all read as true, but fromBool writes true as "-1", so a round trip of
    // "1" comes back as "-1"; the switch text "Y" is not a boolean and throws.
    EXPECT_TRUE(SettingValue::toBool("-1"));
    EXPECT_FALSE(SettingValue::toBool("0"));
    EXPECT_TRUE(SettingValue::toBool("True"));
    EXPECT_TRUE(SettingValue::toBool("1"));
    EXPECT_THROW(SettingValue::toBool("Y"), ConversionError);
    EXPECT_EQ(SettingValue::fromBool(true), QStringLiteral("-1"));
    EXPECT_EQ(SettingValue::fromBool(false), QStringLiteral("0"));
}

TEST(SettingValueTest, ColoursKeepTheirBytesAndSystemColours)
{
    // Red in the stored byte order 00BBGGRR.
    const auto red = SettingValue::colorParts(SettingValue::toColor("$000000FF"));
    EXPECT_FALSE(red.system);
    EXPECT_EQ(red.red, 255);
    EXPECT_EQ(red.blue, 0);
    // The three bytes are written in reverse order after a zero high byte: 0x12, 0x34, 0x56 gives
    // "$00" then 56, 34, 12.
    EXPECT_EQ(SettingValue::fromColor(SettingValue::colorFromRgb(0x12, 0x34, 0x56)), QStringLiteral("$00563412"));

    // The button face: a system colour is written back as the same system colour.
    const quint32 face = SettingValue::toColor("$FF00000F");
    const auto parts = SettingValue::colorParts(face);
    EXPECT_TRUE(parts.system);
    EXPECT_EQ(parts.systemIndex, 15);
    EXPECT_EQ(SettingValue::fromColor(face), QStringLiteral("$FF00000F"));
    // Lower-case hex digits are read and written back in upper case.
    EXPECT_EQ(SettingValue::fromColor(SettingValue::toColor("$00c0ffff")), QStringLiteral("$00C0FFFF"));

    // Refused: empty text, no leading $, a lone $, non-hex digits, and more than eight digits.
    for (const char* bad : {"", "00FF00", "$", "$GG0000FF", "$1234567890"})
        EXPECT_THROW(SettingValue::toColor(QString::fromLatin1(bad)), ConversionError) << bad;
}

TEST(SettingValueTest, FontStyleFlags)
{
    // Each character is one flag in the order bold, italic, underline, so "101" is bold and
    // underlined; empty text gives all flags off.
    const auto style = SettingValue::toFontStyle("101");
    EXPECT_TRUE(style.bold);
    EXPECT_FALSE(style.italic);
    EXPECT_TRUE(style.underline);
    EXPECT_EQ(SettingValue::fromFontStyle(style), QStringLiteral("101"));
    EXPECT_EQ(SettingValue::toFontStyle(""), SettingValue::FontStyle{});
}

TEST(SettingDefinitionsTest, WritersAreHeldToEachSettingsFormAndRange)
{
    struct Case {
        int id;
        const char* text;
        bool accepted;
    };
    // Each id keeps its own form: 1161 refuses the currency sign that 1163 takes, 9001 accepts
    // only empty text, and 1072 takes one decimal point but not two.
    const Case cases[] = {
        {1012, "3", true},         {1012, "abc", false},       {1012, "0", false},
        {1012, "", false},         {1074, "0", true},          {1074, "999", true},
        {1074, "-5", false},       {1074, "99999999999", false}, {1074, "1e3", false},
        {1031, "10000", true},     {1031, "10001", false},     {1032, "31", true},
        {1032, "0", false},        {1033, "-1", true},         {1033, "0", true},
        {1033, "abc", false},      {1033, "true", false},      {1147, "", true},
        {1147, "8080", true},      {1147, "70000", false},     {1027, "Y", true},
        {1027, "y", false},        {1027, "", false},          {1093, "$00FF00FF", true},
        {1093, "red", false},      {1126, "101", true},        {1126, "12", false},
        {1161, "#,##0.##", true},  {1161, "￥#,##0.00", false}, {1163, "￥#,##0.00", true},
        {1072, "", true},          {1072, "12", true},         {1072, "1.5", true},  {1072, "1.5.2", false},
        {1072, "1234567890", false}, {1075, "合同", true},     {1024, "收货后请核对", true},
        {9001, "plain", false},    {9001, "", true},           {4242, "anything", true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto refusal = SettingDefinitions::refusal(c.id, text);
        // Accepted exactly when no refusal text comes back, and any refusal must name the id so
        // the user can tell which setting failed.
        EXPECT_EQ(!refusal.has_value(), c.accepted) << c.id << " " << c.text;
        if (refusal)
            EXPECT_TRUE(refusal->contains(QString::number(c.id))) << refusal->toStdString();
    }
    // Remarks take any length; a new note's header defaults fit its fields.
    EXPECT_FALSE(SettingDefinitions::refusal(1024, QString(10000, QChar(0x4E2D))).has_value());
    EXPECT_TRUE(SettingDefinitions::refusal(1075, QString(51, QLatin1Char('x'))).has_value());
}

// The typed views read the snapshot's texts as the program always has.
TEST(SettingViewsTest, SnapshotTextsBecomeTypedValues)
{
    SessionSettings session;
    session.refresh(1126, "101");
    session.refresh(1127, "$00FF0000");
    session.refresh(1161, "#,##0.##");
    session.refresh(1163, "￥#,##0.00");
    // 1126 is read as the font style and 1127 as the colour.
    const KeyFieldStyle key = KeyFieldStyle::fromSession(session);
    EXPECT_EQ(key.font, (SettingValue::FontStyle{true, false, true}));
    EXPECT_EQ(key.color, std::optional<quint32>(0x00FF0000));
    const DisplayFormats formats = DisplayFormats::fromSession(session);
    EXPECT_EQ(formats.quantity, QStringLiteral("#,##0.##"));
    EXPECT_EQ(formats.money, QStringLiteral("￥#,##0.00"));
    // No id for the price format was refreshed, so it stays empty.
    EXPECT_EQ(formats.price, QString());

    // A colour the text does not give leaves the label's own.
    session.refresh(1127, "");
    // An empty colour text gives no value rather than a colour.
    EXPECT_FALSE(KeyFieldStyle::fromSession(session).color.has_value());

    using NoteWindow = AfterLoginSettings::NoteWindow;
    // Only the exact texts "1" and "2" select a window; a leading space, empty text or an
    // out-of-range "3" all fall back to None.
    const QList<QPair<const char*, NoteWindow>> windows = {
        {"0", NoteWindow::None}, {"1", NoteWindow::WithNewNote}, {"2", NoteWindow::Open},
        {" 1", NoteWindow::None}, {"", NoteWindow::None},         {"3", NoteWindow::None},
    };
    for (const auto& [text, window] : windows) {
        session.refresh(1071, QString::fromLatin1(text));
        EXPECT_EQ(AfterLoginSettings::fromSession(session).noteWindow, window) << text;
    }
}

class SettingsTest : public test::EngineTest {};

// Every option a new database ships has a definition, and its shipped value
// passes it: a table that refused its own defaults would break every window.
TEST_P(SettingsTest, EveryShippedOptionIsDefinedAndItsValueAccepted)
{
    // all() maps every row's id to its text; a new database ships more than 150 of them.
    const QMap<int, QString> rows = Settings(*db).all();
    ASSERT_GT(rows.size(), 150);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        EXPECT_NE(SettingDefinitions::find(it.key()), nullptr) << it.key();
        EXPECT_FALSE(SettingDefinitions::refusal(it.key(), it.value()).has_value()) << it.key();
        // The definition's default equals the shipped text, so falling back on a bad row restores
        // what a new database holds.
        EXPECT_EQ(SettingDefinitions::defaultValue(it.key()), it.value()) << it.key();
    }
}

TEST_P(SettingsTest, BadValuesAreRefusedAndBadStoredValuesReadAsTheDefaultWithOneLogLine)
{
    Settings settings(*db);
    // A refused value throws and leaves the row as it was, here "10".
    EXPECT_THROW(settings.set(1074, "-5"), ConversionError);
    // The batch is checked whole: 1027 "Y" is valid, but 1012 "abc" refuses all of it, so 1027
    // stays "N".
    EXPECT_THROW(settings.setMany({{1027, "Y"}, {1012, "abc"}}), ConversionError);
    EXPECT_EQ(settings.text(1074), QStringLiteral("10"));
    EXPECT_EQ(settings.text(1027), QStringLiteral("N")); // all or none

    // Raw SQL writes past the checks, as an older program or a hand edit would.
    db->exec("UPDATE DataBaseInfo SET A_Value = 'abc' WHERE ID IN (1012, 1031, 1033)");
    db->exec("UPDATE DataBaseInfo SET A_Value = '99999999999' WHERE ID = 1074");
    db->exec("UPDATE DataBaseInfo SET A_Value = 'y' WHERE ID = 1027"); // a switch: off, as always
    // Two rounds of reads: the later check on the log expects exactly four lines, so the second
    // round must not log again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(settings.text(1012), QStringLiteral("2"));
        EXPECT_EQ(settings.text(1074), QStringLiteral("10"));
        const QMap<int, QString> all = settings.all();
        EXPECT_EQ(all.value(1031), QStringLiteral("10000"));
        EXPECT_EQ(all.value(1033), QStringLiteral("-1"));
        // A switch's "y" is passed through as stored and read as off, without a log line, so only
        // 1012, 1031, 1033 and 1074 count toward the four.
        EXPECT_EQ(all.value(1027), QStringLiteral("y"));
    }
    SessionSettings session;
    session.load(settings);
    // Loading the snapshot uses the same fallback, so 1074 reads 10.
    EXPECT_EQ(session.integer(1074, 0), 10);

    QStringList lines;
    QSqlQuery q = db->query("SELECT A_ActLog FROM SysLog WHERE A_Act = '系统参数' ORDER BY A_ActLog");
    while (q.next())
        lines << q.value(0).toString();
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    // The 1074 line quotes the refused stored text, and the 1012 line holds "2", the default read
    // in its place.
    EXPECT_TRUE(lines.filter("1074").value(0).contains("“99999999999”")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("1012").value(0).contains("“2”"));
}

TEST_P(SettingsTest, ReadWriteByIdAndMissingRows)
{
    Settings settings(*db);
    // set returns true when an existing row was changed; the apostrophe comes back unchanged.
    EXPECT_TRUE(settings.set(1030, "/srv/backup/it's here"));
    EXPECT_EQ(settings.text(1030), QStringLiteral("/srv/backup/it's here"));

    // The program never adds rows: writing a missing one changes nothing.
    EXPECT_FALSE(settings.set(999999, "x"));
    EXPECT_FALSE(settings.find(999999).has_value());
    EXPECT_EQ(settings.text(999999), QString());

    settings.setMany({{1027, "Y"}, {1028, "N"}});
    EXPECT_EQ(settings.text(1027), QStringLiteral("Y"));
    EXPECT_EQ(settings.all().value(1028), QStringLiteral("N"));
}

TEST_P(SettingsTest, SessionSnapshotHoldsItsIdsAndTakesSavedValues)
{
    Settings settings(*db);
    settings.set(1030, "/old");
    // Removing row 1189 shows a held id with no row reads as empty.
    db->exec("DELETE FROM DataBaseInfo WHERE ID = 1189");

    SessionSettings session;
    session.load(settings);
    EXPECT_EQ(session.value(1030), QStringLiteral("/old"));
    EXPECT_EQ(session.value(1189), QString()); // row missing
    // 1012 is not among the held ids, so the snapshot stays empty for it even though its row
    // exists.
    EXPECT_EQ(session.value(1012), QString()); // not held: read from the table when needed

    // A parameters window saves and refreshes the snapshot at once.
    settings.set(1030, "/new");
    // refresh replaces a held id's text, but is ignored for 1012, which the snapshot does not
    // hold.
    session.refresh(1030, "/new");
    session.refresh(1012, "3");
    EXPECT_EQ(session.value(1030), QStringLiteral("/new"));
    EXPECT_EQ(session.value(1012), QString());

    db->exec("UPDATE DataBaseInfo SET A_Value = 'y' WHERE ID = 1027"); // by hand: the window writes Y or N
    session.load(settings);
    // isOn on the snapshot uses the same exact-"Y" rule, so a hand-written "y" is off.
    EXPECT_FALSE(session.isOn(1027)); // lower-case y: no backup on exit
}

} // namespace

// Runs every SettingsTest case once on SQLite and once on PostgreSQL.
QM_ON_BOTH_ENGINES(SettingsTest);
