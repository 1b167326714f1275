#include "core/LunarCalendar.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Dates checked against published Chinese calendars: new years, leap
// months, solar terms and holidays.
TEST(LunarCalendarTest, DaysReadAsThePublishedCalendarsGiveThem)
{
    const struct {
        QDate date;
        const char* line;
    } cases[] = {
        {QDate(2026, 2, 17), "丙午年(马) 正月初一 春节"},
        {QDate(2026, 2, 16), "乙巳年(蛇) 腊月廿九 除夕"},
        {QDate(2026, 2, 4), "乙巳年(蛇) 腊月十七 立春"},
        {QDate(2025, 7, 25), "乙巳年(蛇) 闰六月初一"},
        {QDate(2023, 3, 22), "癸卯年(兔) 闰二月初一"},
        {QDate(2025, 10, 6), "乙巳年(蛇) 八月十五 中秋节"},
        {QDate(2026, 4, 5), "丙午年(马) 二月十八 清明 清明节"},
        {QDate(2026, 12, 22), "丙午年(马) 冬月十四 冬至"},
        {QDate(2026, 10, 1), "丙午年(马) 八月廿一 国庆节"},
        {QDate(2024, 2, 10), "甲辰年(龙) 正月初一 春节"},
        {QDate(2024, 2, 9), "癸卯年(兔) 腊月三十 除夕"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lunar::describe(c.date), QString::fromUtf8(c.line)) << c.date.toString(Qt::ISODate).toStdString();
}

// Every lunar new year and leap month of 1950–2100 as an independent
// calendar gives them. New moons within minutes of midnight in China decide
// several of them (2027 and 2030 start a day earlier than in UTC).
TEST(LunarCalendarTest, NewYearsAndLeapMonthsOfOneHundredAndFiftyYears)
{
    QFile file(QStringLiteral(QM_CORE_FIXTURES "/lunar-new-years.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    struct Year {
        int year;
        QDate newYear;
        int leapMonth;
    };
    QList<Year> years;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        years.append({f[0].toInt(), QDate::fromString(f[1], Qt::ISODate), f[2].toInt()});
    }
    ASSERT_EQ(years.size(), 151);
    for (int i = 0; i + 1 < years.size(); ++i) {
        const Year& y = years[i];
        const std::string at = y.newYear.toString(Qt::ISODate).toStdString();
        const LunarDate first = Lunar::of(y.newYear);
        EXPECT_TRUE(first.month == 1 && first.day == 1 && !first.leap) << at;
        EXPECT_EQ(first.cycleYear, (y.year - 4) % 60 + 1) << at;
        const LunarDate eve = Lunar::of(y.newYear.addDays(-1));
        EXPECT_TRUE(eve.month == 12 && !eve.leap && eve.day >= 29) << at;
        int leap = 0;
        for (QDate d = y.newYear; d < years[i + 1].newYear; d = d.addDays(1))
            if (const LunarDate l = Lunar::of(d); l.leap)
                leap = l.month;
        EXPECT_EQ(leap, y.leapMonth) << y.year;
    }
    EXPECT_EQ(Lunar::describe(QDate(2027, 2, 6)), "丁未年(羊) 正月初一 春节");
    EXPECT_EQ(Lunar::describe(QDate(2030, 2, 3)), "庚戌年(狗) 正月初一 春节");
}

TEST(LunarCalendarTest, TheTwentyFourTermsOfAYearFallOnTheirDays)
{
    // 2026 in China time.
    const QStringList expected = {"01-05 小寒", "01-20 大寒", "02-04 立春", "02-18 雨水", "03-05 惊蛰", "03-20 春分",
                                  "04-05 清明", "04-20 谷雨", "05-05 立夏", "05-21 小满", "06-05 芒种", "06-21 夏至",
                                  "07-07 小暑", "07-23 大暑", "08-07 立秋", "08-23 处暑", "09-07 白露", "09-23 秋分",
                                  "10-08 寒露", "10-23 霜降", "11-07 立冬", "11-22 小雪", "12-07 大雪", "12-22 冬至"};
    QStringList found;
    for (QDate d(2026, 1, 1); d.year() == 2026; d = d.addDays(1))
        if (const QString term = Lunar::solarTerm(d); !term.isEmpty())
            found << d.toString("MM-dd ") + term;
    EXPECT_EQ(found, expected);
}

TEST(LunarCalendarTest, NamesOfDaysMonthsAndSigns)
{
    EXPECT_EQ(Lunar::dayName(1), "初一");
    EXPECT_EQ(Lunar::dayName(10), "初十");
    EXPECT_EQ(Lunar::dayName(15), "十五");
    EXPECT_EQ(Lunar::dayName(20), "二十");
    EXPECT_EQ(Lunar::dayName(21), "廿一");
    EXPECT_EQ(Lunar::dayName(30), "三十");
    EXPECT_EQ(Lunar::monthName(11, false), "冬月");
    EXPECT_EQ(Lunar::monthName(4, true), "闰四月");
    EXPECT_EQ(Lunar::constellation(QDate(2026, 1, 19)), "摩羯座");
    EXPECT_EQ(Lunar::constellation(QDate(2026, 1, 20)), "水瓶座");
    EXPECT_EQ(Lunar::constellation(QDate(2026, 12, 22)), "摩羯座");
}

} // namespace
