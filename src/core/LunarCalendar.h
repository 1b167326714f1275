#pragma once

#include <QDate>
#include <QString>

namespace qm {

// A day of the Chinese lunisolar calendar (as reckoned for China, UTC+8).
struct LunarDate {
    int cycleYear = 0; // 1…60: the year's place in the sixty-year cycle
    int month = 0;     // 1…12
    bool leap = false; // a leap month ("闰")
    int day = 0;       // 1…30
};

namespace Lunar {

LunarDate of(const QDate& date);

// "丙午年" and the zodiac animal "马" of a cycle year.
QString yearName(int cycleYear);
QString zodiac(int cycleYear);
// "正月" … "十月", "冬月", "腊月", with "闰" before a leap month.
QString monthName(int month, bool leap);
// "初一" … "初十", "十一" … "二十", "廿一" … "廿九", "三十".
QString dayName(int day);

// The solar term that falls on the day in China ("立春", …), or "".
QString solarTerm(const QDate& date);
// The day's holidays, Gregorian and lunar ("元旦", "春节", "除夕", …),
// separated by blanks; "" when none.
QString holidays(const QDate& date);
// The Western constellation of the day ("水瓶座", …).
QString constellation(const QDate& date);

// "丙午年(马) 正月初一", then the solar term and the holidays of the day.
QString describe(const QDate& date);

} // namespace Lunar

} // namespace qm
