#include "store/DbError.h"
#include "store/SessionSettings.h"
#include "store/SettingValue.h"
#include "store/Settings.h"
#include "support/TestDatabase.h"

using namespace qm;

namespace {

TEST(SettingValueTest, SwitchesAreOnOnlyForCapitalY)
{
    EXPECT_TRUE(SettingValue::isOn("Y"));
    for (const char* off : {"y", "N", "", " Y", "Yes", "1"})
        EXPECT_FALSE(SettingValue::isOn(QString::fromLatin1(off))) << off;
}

TEST(SettingValueTest, IntegersWithAndWithoutDefault)
{
    EXPECT_EQ(SettingValue::toInt("30"), 30);
    EXPECT_EQ(SettingValue::toInt("-5"), -5);
    EXPECT_EQ(SettingValue::toInt("abc", 100), 100);
    EXPECT_EQ(SettingValue::toInt("", 1), 1);
    EXPECT_THROW(SettingValue::toInt("1x"), ConversionError);
    EXPECT_THROW(SettingValue::toInt(""), ConversionError);
}

TEST(SettingValueTest, BooleanText)
{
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
    EXPECT_EQ(SettingValue::fromColor(SettingValue::colorFromRgb(0x12, 0x34, 0x56)), QStringLiteral("$00563412"));

    // The button face: a system colour is written back as the same system colour.
    const quint32 face = SettingValue::toColor("$FF00000F");
    const auto parts = SettingValue::colorParts(face);
    EXPECT_TRUE(parts.system);
    EXPECT_EQ(parts.systemIndex, 15);
    EXPECT_EQ(SettingValue::fromColor(face), QStringLiteral("$FF00000F"));
    EXPECT_EQ(SettingValue::fromColor(SettingValue::toColor("$00c0ffff")), QStringLiteral("$00C0FFFF"));

    for (const char* bad : {"", "00FF00", "$", "$GG0000FF", "$1234567890"})
        EXPECT_THROW(SettingValue::toColor(QString::fromLatin1(bad)), ConversionError) << bad;
}

TEST(SettingValueTest, FontStyleFlags)
{
    const auto style = SettingValue::toFontStyle("101");
    EXPECT_TRUE(style.bold);
    EXPECT_FALSE(style.italic);
    EXPECT_TRUE(style.underline);
    EXPECT_EQ(SettingValue::fromFontStyle(style), QStringLiteral("101"));
    EXPECT_EQ(SettingValue::toFontStyle(""), SettingValue::FontStyle{});
}

class SettingsTest : public test::EngineTest {};

TEST_P(SettingsTest, ReadWriteByIdAndMissingRows)
{
    Settings settings(*db);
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
    db->exec("DELETE FROM DataBaseInfo WHERE ID = 1189");

    SessionSettings session;
    session.load(settings);
    EXPECT_EQ(session.value(1030), QStringLiteral("/old"));
    EXPECT_EQ(session.value(1189), QString()); // row missing
    EXPECT_EQ(session.value(1012), QString()); // not held: read from the table when needed

    // A parameters window saves and refreshes the snapshot at once.
    settings.set(1030, "/new");
    session.refresh(1030, "/new");
    session.refresh(1012, "3");
    EXPECT_EQ(session.value(1030), QStringLiteral("/new"));
    EXPECT_EQ(session.value(1012), QString());

    settings.set(1027, "y");
    session.load(settings);
    EXPECT_FALSE(session.isOn(1027)); // lower-case y: no backup on exit
}

} // namespace

QM_ON_BOTH_ENGINES(SettingsTest);
