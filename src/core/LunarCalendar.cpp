#include "core/LunarCalendar.h"

#include <QStringList>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace qm::Lunar {

namespace {

const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString kBranches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
const QString kAnimals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");

// Milliseconds since 1970 of the day's noon in China.
double chinaNoon(const QDate& date)
{
    const qint64 days = QDate(1970, 1, 1).daysTo(date);
    return (double(days) * 86400.0 + 4.0 * 3600.0) * 1000.0; // 12:00 UTC+8 = 04:00 UTC
}

// The sun's apparent ecliptic longitude in degrees at a Julian day (low
// precision: about 0.01°, some fifteen minutes of a term's moment).
double sunLongitude(double jd)
{
    const double t = (jd - 2451545.0) / 36525.0;
    const double rad = M_PI / 180.0;
    const double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double m = (357.52911 + 35999.05029 * t - 0.0001537 * t * t) * rad;
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(m)
                     + (0.019993 - 0.000101 * t) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
    const double omega = (125.04 - 1934.136 * t) * rad;
    const double lambda = l0 + c - 0.00569 - 0.00478 * std::sin(omega);
    return std::fmod(std::fmod(lambda, 360.0) + 360.0, 360.0);
}

// The Julian day of the day's midnight in China.
double chinaMidnightJd(const QDate& date)
{
    return double(date.toJulianDay()) - 0.5 - 8.0 / 24.0;
}

} // namespace

LunarDate of(const QDate& date)
{
    // One calendar per thread: making one loads ICU's rules, and a month
    // on the screen asks for a few hundred days.
    thread_local std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode made = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> c(icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone("Asia/Shanghai"), icu::Locale("zh_CN@calendar=chinese"), made));
        return U_FAILURE(made) ? nullptr : std::move(c);
    }();
    if (!calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(chinaNoon(date), status);
    LunarDate lunar;
    lunar.cycleYear = calendar->get(UCAL_YEAR, status);
    lunar.month = calendar->get(UCAL_MONTH, status) + 1;
    lunar.leap = calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
    lunar.day = calendar->get(UCAL_DATE, status);
    return U_FAILURE(status) ? LunarDate{} : lunar;
}

QString yearName(int cycleYear)
{
    if (cycleYear < 1)
        return {};
    return QString(kStems.at((cycleYear - 1) % 10)) + kBranches.at((cycleYear - 1) % 12) + QStringLiteral("年");
}

QString zodiac(int cycleYear)
{
    return cycleYear < 1 ? QString() : QString(kAnimals.at((cycleYear - 1) % 12));
}

QString monthName(int month, bool leap)
{
    static const QStringList names = {QStringLiteral("正"), QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                      QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                      QStringLiteral("十"), QStringLiteral("冬"), QStringLiteral("腊")};
    if (month < 1 || month > 12)
        return {};
    return (leap ? QStringLiteral("闰") : QString()) + names.at(month - 1) + QStringLiteral("月");
}

QString dayName(int day)
{
    static const QString digits = QStringLiteral("一二三四五六七八九十");
    if (day < 1 || day > 30)
        return {};
    if (day <= 10)
        return QStringLiteral("初") + digits.at(day - 1);
    if (day < 20)
        return QStringLiteral("十") + digits.at(day - 11);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + digits.at(day - 21);
    return QStringLiteral("三十");
}

QString solarTerm(const QDate& date)
{
    static const QStringList terms = {
        QStringLiteral("春分"), QStringLiteral("清明"), QStringLiteral("谷雨"), QStringLiteral("立夏"),
        QStringLiteral("小满"), QStringLiteral("芒种"), QStringLiteral("夏至"), QStringLiteral("小暑"),
        QStringLiteral("大暑"), QStringLiteral("立秋"), QStringLiteral("处暑"), QStringLiteral("白露"),
        QStringLiteral("秋分"), QStringLiteral("寒露"), QStringLiteral("霜降"), QStringLiteral("立冬"),
        QStringLiteral("小雪"), QStringLiteral("大雪"), QStringLiteral("冬至"), QStringLiteral("小寒"),
        QStringLiteral("大寒"), QStringLiteral("立春"), QStringLiteral("雨水"), QStringLiteral("惊蛰")};
    if (!date.isValid())
        return {};
    const double start = sunLongitude(chinaMidnightJd(date));
    double end = sunLongitude(chinaMidnightJd(date.addDays(1)));
    if (end < start)
        end += 360.0;
    // The sun passes a multiple of 15° during the day.
    const int next = int(std::floor(start / 15.0)) + 1;
    if (next * 15.0 > end)
        return {};
    return terms.at(next % 24);
}

QString holidays(const QDate& date)
{
    struct Day {
        int month, day;
        const char* name;
    };
    static const Day gregorian[] = {{1, 1, "元旦"},   {2, 14, "情人节"}, {3, 8, "妇女节"},  {3, 12, "植树节"},
                                    {4, 1, "愚人节"}, {5, 1, "劳动节"},  {5, 4, "青年节"},  {6, 1, "儿童节"},
                                    {7, 1, "建党节"}, {8, 1, "建军节"},  {9, 10, "教师节"}, {10, 1, "国庆节"},
                                    {12, 24, "平安夜"}, {12, 25, "圣诞节"}};
    static const Day lunarDays[] = {{1, 1, "春节"},  {1, 15, "元宵节"}, {2, 2, "龙抬头"},  {5, 5, "端午节"},
                                    {7, 7, "七夕"},  {7, 15, "中元节"}, {8, 15, "中秋节"}, {9, 9, "重阳节"},
                                    {12, 8, "腊八节"}, {12, 23, "小年"}};
    QStringList names;
    for (const Day& d : gregorian)
        if (date.month() == d.month && date.day() == d.day)
            names << QString::fromUtf8(d.name);
    const LunarDate lunar = of(date);
    if (!lunar.leap)
        for (const Day& d : lunarDays)
            if (lunar.month == d.month && lunar.day == d.day)
                names << QString::fromUtf8(d.name);
    // New Year's Eve: the day before the first day of the first month.
    const LunarDate tomorrow = of(date.addDays(1));
    if (tomorrow.month == 1 && tomorrow.day == 1 && !tomorrow.leap)
        names << QStringLiteral("除夕");
    if (solarTerm(date) == QStringLiteral("清明"))
        names << QStringLiteral("清明节");
    return names.join(QLatin1Char(' '));
}

QString constellation(const QDate& date)
{
    static const struct {
        int month, firstDay;
        const char* name;
    } signs[] = {{1, 20, "水瓶座"}, {2, 19, "双鱼座"}, {3, 21, "白羊座"}, {4, 20, "金牛座"},
                 {5, 21, "双子座"}, {6, 22, "巨蟹座"}, {7, 23, "狮子座"}, {8, 23, "处女座"},
                 {9, 23, "天秤座"}, {10, 24, "天蝎座"}, {11, 23, "射手座"}, {12, 22, "摩羯座"}};
    const auto& sign = signs[date.month() - 1];
    if (date.day() >= sign.firstDay)
        return QString::fromUtf8(sign.name);
    return QString::fromUtf8(signs[(date.month() + 10) % 12].name);
}

QString describe(const QDate& date)
{
    const LunarDate lunar = of(date);
    QStringList parts = {yearName(lunar.cycleYear) + QStringLiteral("(") + zodiac(lunar.cycleYear) + QStringLiteral(")"),
                         monthName(lunar.month, lunar.leap) + dayName(lunar.day)};
    if (const QString term = solarTerm(date); !term.isEmpty())
        parts << term;
    if (const QString days = holidays(date); !days.isEmpty())
        parts << days;
    return parts.join(QLatin1Char(' '));
}

} // namespace qm::Lunar
