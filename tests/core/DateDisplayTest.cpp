#include "core/DateDisplay.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Restores the program's format after each test.
class DateDisplayTest : public ::testing::Test {
protected:
    void TearDown() override { DateDisplay::setShortFormat(QStringLiteral("yyyy-MM-dd")); }
};

TEST_F(DateDisplayTest, SeparatorReplacesTheFirstFoundOneEverywhere)
{
    const struct {
        const char* format;
        const char* separator;
        const char* expected;
    } cases[] = {
        {"yyyy-MM-dd", "/", "yyyy/MM/dd"},
        {"yyyy/MM/dd", "-", "yyyy-MM-dd"},
        {"d.M.yy", "/", "d/M/yy"},
        {"M-d-yyyy", ".", "M.d.yyyy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateDisplay::withSeparator(c.format, c.separator), QString::fromLatin1(c.expected)) << c.format;
}

TEST_F(DateDisplayTest, OnlyOfferedFormatsAreTakenAndShown)
{
    DateDisplay::setShortFormat(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(DateDisplay::date(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    EXPECT_EQ(DateDisplay::dateTime(QDateTime(QDate(2026, 3, 5), QTime(8, 9, 10))), QStringLiteral("05/03/2026 08:09:10"));
    for (const char* refused : {"yyyy-MM/dd", "hh:mm", "'x'yyyy-MM-dd", ""}) {
        DateDisplay::setShortFormat(QString::fromLatin1(refused));
        EXPECT_EQ(DateDisplay::shortFormat(), QStringLiteral("dd/MM/yyyy")) << refused;
    }
    EXPECT_EQ(DateDisplay::date(QDate()), QString());
}

TEST_F(DateDisplayTest, TypedDatesReadInTheShownFormatOrAsIso)
{
    DateDisplay::setShortFormat(QStringLiteral("d.M.yy"));
    EXPECT_EQ(DateDisplay::parse(QStringLiteral(" 5.3.26 ")), QDate(2026, 3, 5));
    EXPECT_EQ(DateDisplay::parse(QStringLiteral("2026-03-05")), QDate(2026, 3, 5));
    EXPECT_EQ(DateDisplay::parse(QStringLiteral("2026/3/5")), QDate(2026, 3, 5));
    EXPECT_FALSE(DateDisplay::parse(QStringLiteral("32.1.26")).isValid());
    EXPECT_EQ(DateDisplay::parseDateTime(QStringLiteral("5.3.26 7:05")), QDateTime(QDate(2026, 3, 5), QTime(7, 5)));
    EXPECT_EQ(DateDisplay::parseDateTime(QStringLiteral("2026-03-05")), QDate(2026, 3, 5).startOfDay());
    EXPECT_FALSE(DateDisplay::parseDateTime(QStringLiteral("5.3.26 25:00")).isValid());
}

TEST_F(DateDisplayTest, TheSeatKeepsItsChoiceInItsConfigFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Config.ini"));
    EXPECT_EQ(DateDisplay::readFrom(ini), QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(DateDisplay::writeTo(ini, QStringLiteral("yy.M.d")));
    EXPECT_EQ(DateDisplay::readFrom(ini), QStringLiteral("yy.M.d"));
    EXPECT_FALSE(DateDisplay::writeTo(ini, QStringLiteral("yyyy年M月d日")));
    QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("Display/ShortDate"), QStringLiteral("bogus"));
    EXPECT_EQ(DateDisplay::readFrom(ini), QStringLiteral("yyyy-MM-dd"));
}

} // namespace
