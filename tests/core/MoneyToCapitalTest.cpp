#include "core/MoneyToCapital.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm {
namespace {

struct CapitalCase {
    double amount;
    const char* expected;
};

TEST(MoneyToCapital, RequiredOutputs)
{
    const CapitalCase cases[] = {
        {0, "零元整"},
        {0.05, "伍分"},
        {0.5, "伍角整"},
        {1, "壹元整"},
        {10.01, "壹拾元零壹分"},
        {100.5, "壹佰元伍角整"},
        {101, "壹佰零壹元整"},
        {1005.06, "壹仟零伍元零陆分"},
        {20000.3, "贰万元叁角整"},
        {1000000, "壹佰万元整"},
        {100000000, "壹亿零元整"},
        {100010000.5, "壹亿零壹万元伍角整"},
        {-12.34, "负壹拾贰元叁角肆分"},
        {1234567890123.45, "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoneyToCapital(c.amount), QString::fromUtf8(c.expected)) << c.amount;
}

TEST(MoneyToCapital, RoundsFenHalfAwayFromZeroOnTheExtendedProduct)
{
    // 0.125 and 2.5 are exact halves of a fen: they go up, not to even.
    EXPECT_EQ(MoneyToCapital(0.125), QStringLiteral("壹角叁分"));
    EXPECT_EQ(MoneyToCapital(-0.125), QStringLiteral("负壹角叁分"));
    EXPECT_EQ(MoneyToCapital(0.015), QStringLiteral("壹分")); // held just below 0.015
    EXPECT_EQ(MoneyToCapital(1.005), QStringLiteral("壹元整")); // held just below 1.005
    EXPECT_EQ(MoneyToCapital(0.999), QStringLiteral("壹元整"));
}

TEST(MoneyToCapital, ZeroSignsAndNonFinite)
{
    EXPECT_EQ(MoneyToCapital(-0.0), QStringLiteral("零元整"));
    EXPECT_EQ(MoneyToCapital(-0.001), QStringLiteral("负零元整"));
    EXPECT_EQ(MoneyToCapital(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(MoneyToCapital(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(MoneyToCapital(-std::numeric_limits<double>::infinity()), QString());
}

TEST(MoneyToCapital, UnitsContinueBeyondFifteenPlaces)
{
    // 98 765 432 109 876 yuan has 16 digits in fen: the 16th place is 拾 again
    // and the text reads as 98万7654亿3210万9876元.
    EXPECT_EQ(MoneyToCapital(98765432109876.0),
              QStringLiteral("玖拾捌万柒仟陆佰伍拾肆亿叁仟贰佰壹拾万玖仟捌佰柒拾陆元整"));
    // The 19th place is the next 亿.
    EXPECT_TRUE(MoneyToCapital(1e16).startsWith(QStringLiteral("壹亿"))) << MoneyToCapital(1e16).toStdString();
    EXPECT_TRUE(MoneyToCapital(1e300).startsWith(QStringLiteral("壹"))); // very long, but still text
}

TEST(DigitsToCapital, WritesRoundedDigitsWithoutUnits)
{
    EXPECT_EQ(DigitsToCapital(305), QStringLiteral("叁零伍"));
    EXPECT_EQ(DigitsToCapital(305.5), QStringLiteral("叁零陆"));
    EXPECT_EQ(DigitsToCapital(-7), QStringLiteral("负柒"));
    EXPECT_EQ(DigitsToCapital(0), QStringLiteral("零"));
    EXPECT_EQ(DigitsToCapital(-0.0), QStringLiteral("零"));
    EXPECT_EQ(DigitsToCapital(-2.5), QStringLiteral("负叁"));
    EXPECT_EQ(DigitsToCapital(1234567890), QStringLiteral("壹贰叁肆伍陆柒捌玖零"));
    EXPECT_EQ(DigitsToCapital(std::numeric_limits<double>::quiet_NaN()), QString());
}

} // namespace
} // namespace qm
