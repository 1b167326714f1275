#include "notes/NotePeriod.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct PeriodCase {
    NotePeriod period;
    QDate today;
    QDate from;
    QDate to;
};

TEST(NotePeriodTest, RangesForAGivenToday)
{
    const QDate sunday(2026, 12, 13);
    const QDate monday(2026, 12, 7);
    const PeriodCase cases[] = {
        {NotePeriod::Today, sunday, sunday, sunday},
        {NotePeriod::Yesterday, QDate(2026, 1, 1), QDate(2025, 12, 31), QDate(2025, 12, 31)},
        // A Sunday ends the week that began on the Monday six days earlier.
        {NotePeriod::ThisWeek, sunday, monday, sunday},
        {NotePeriod::ThisWeek, monday, monday, sunday},
        {NotePeriod::LastWeek, sunday, QDate(2026, 11, 30), QDate(2026, 12, 6)},
        {NotePeriod::LastWeek, QDate(2026, 1, 1), QDate(2025, 12, 22), QDate(2025, 12, 28)},
        {NotePeriod::ThisMonth, QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {NotePeriod::ThisMonth, QDate(2026, 12, 31), QDate(2026, 12, 1), QDate(2026, 12, 31)},
        // The 31st of March: February, leap year or not.
        {NotePeriod::LastMonth, QDate(2026, 3, 31), QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {NotePeriod::LastMonth, QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {NotePeriod::LastMonth, QDate(2026, 1, 15), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {NotePeriod::ThisYear, sunday, QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {NotePeriod::LastYear, sunday, QDate(2025, 1, 1), QDate(2025, 12, 31)},
    };
    for (const PeriodCase& c : cases) {
        const DateRange r = PeriodRange(c.period, c.today);
        EXPECT_FALSE(r.all);
        EXPECT_EQ(r.from, c.from) << NotePeriodCaption(c.period).toStdString() << " " << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.to, c.to) << NotePeriodCaption(c.period).toStdString() << " " << c.today.toString(Qt::ISODate).toStdString();
    }
    EXPECT_TRUE(PeriodRange(NotePeriod::All, sunday).all);
}

TEST(NotePeriodTest, CaptionsInMenuOrder)
{
    QStringList captions;
    for (NotePeriod p : AllNotePeriods())
        captions << NotePeriodCaption(p);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("今  天"), QStringLiteral("昨  天"), QStringLiteral("本  周"),
                                     QStringLiteral("上  周"), QStringLiteral("本  月"), QStringLiteral("上  月"),
                                     QStringLiteral("本  年"), QStringLiteral("上  年"), QStringLiteral("全  部")}));
}

TEST(NotePeriodTest, DefaultListPeriodFromTheSetting)
{
    EXPECT_EQ(DefaultListPeriod(QStringLiteral("0")), NotePeriod::Today);
    EXPECT_EQ(DefaultListPeriod(QStringLiteral("1")), NotePeriod::ThisWeek);
    EXPECT_EQ(DefaultListPeriod(QStringLiteral("2")), NotePeriod::ThisMonth);
    EXPECT_EQ(DefaultListPeriod(QStringLiteral("3")), NotePeriod::ThisYear);
    EXPECT_EQ(DefaultListPeriod(QStringLiteral("4")), NotePeriod::All);
    for (const char* other : {"", "5", "x", "-1"})
        EXPECT_EQ(DefaultListPeriod(QString::fromLatin1(other)), NotePeriod::ThisYear) << other;
}

} // namespace
} // namespace qm
