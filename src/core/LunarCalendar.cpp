#include "core/LunarCalendar.h"

#include "core/Astronomy.h"

#include <QStringList>

#include <cmath>
#include <map>
#include <vector>

namespace qm::Lunar {

namespace {

const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString kBranches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
const QString kAnimals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");

// Every moment below is turned into a day in China (UTC+8) before it is
// compared: a new moon at 23:50 there starts its month that day, one at
// 00:10 the next.

int newMoonDay(int k)
{
    return Astronomy::chinaDay(Astronomy::newMoon(k));
}

// The number of the last new moon whose day is on or before `day`.
int newMoonOnOrBefore(int day)
{
    int k = int(std::floor((day - 2451550.1) / 29.530588861));
    while (newMoonDay(k + 1) <= day)
        ++k;
    while (newMoonDay(k) > day)
        --k;
    return k;
}

// The new moon that starts the eleventh month, the one holding the winter
// solstice of `year`.
int eleventhMonth(int year)
{
    const double solstice = Astronomy::sunReaches(270.0, double(QDate(year, 12, 21).toJulianDay()));
    return newMoonOnOrBefore(Astronomy::chinaDay(solstice));
}

// Whether the sun passes a principal term (a multiple of 30°) on one of
// the days first … next−1.
bool holdsPrincipalTerm(int first, int next)
{
    const int from = int(std::floor(Astronomy::sunLongitude(Astronomy::chinaMidnight(first)) / 30.0));
    const int to = int(std::floor(Astronomy::sunLongitude(Astronomy::chinaMidnight(next)) / 30.0));
    return (to - from + 12) % 12 != 0;
}

// The months from the eleventh month of a year up to that of the next.
struct Sui {
    std::vector<int> starts; // first days; the last is the next eleventh month's
    int leap = -1;           // the index of the leap month, if the suì has thirteen
};

const Sui& suiOf(int year)
{
    // A month on the screen asks for a few hundred days of one or two suì.
    thread_local std::map<int, Sui> cache;
    if (auto found = cache.find(year); found != cache.end())
        return found->second;
    if (cache.size() > 64)
        cache.clear();
    Sui sui;
    const int first = eleventhMonth(year), last = eleventhMonth(year + 1);
    for (int k = first; k <= last; ++k)
        sui.starts.push_back(newMoonDay(k));
    // Thirteen months: the first one without a principal term is the leap month.
    if (last - first == 13)
        for (int i = 1; i < 13 && sui.leap < 0; ++i)
            if (!holdsPrincipalTerm(sui.starts[i], sui.starts[i + 1]))
                sui.leap = i;
    return cache.emplace(year, std::move(sui)).first->second;
}

} // namespace

LunarDate of(const QDate& date)
{
    // The suì around year 1 would start in year 0, which QDate does not have.
    if (!date.isValid() || date.year() < 2 || date.year() > 9998)
        return {};
    const int day = int(date.toJulianDay());
    int year = date.year();
    const Sui* sui = &suiOf(year);
    if (day < sui->starts.front())
        sui = &suiOf(--year);
    int i = 0;
    while (i + 2 < int(sui->starts.size()) && sui->starts[i + 1] <= day)
        ++i;
    const int counted = sui->leap >= 0 && i >= sui->leap ? i - 1 : i;
    LunarDate lunar;
    lunar.month = (10 + counted) % 12 + 1;
    lunar.leap = i == sui->leap;
    lunar.day = day - sui->starts[i] + 1;
    // The eleventh and twelfth months that reach into a new calendar year
    // still belong to the old lunar year.
    const int lunarYear = lunar.month >= 11 && date.month() < 6 ? date.year() - 1 : date.year();
    lunar.cycleYear = ((lunarYear - 4) % 60 + 60) % 60 + 1;
    return lunar;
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
    const int day = int(date.toJulianDay());
    const double start = Astronomy::sunLongitude(Astronomy::chinaMidnight(day));
    double end = Astronomy::sunLongitude(Astronomy::chinaMidnight(day + 1));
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
