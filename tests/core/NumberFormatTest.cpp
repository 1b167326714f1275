#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace qm {
namespace {

struct FormatCase {
    double value;
    const char* mask;
    const char* expected;
};

void ExpectFormats(const FormatCase* begin, const FormatCase* end)
{
    for (const FormatCase* c = begin; c != end; ++c) {
        EXPECT_EQ(FormatNumber(c->value, QString::fromUtf8(c->mask)), QString::fromUtf8(c->expected))
            << c->value << " in \"" << c->mask << '"';
    }
}

TEST(FormatNumber, SettingsMasksShowTheSamples)
{
    // Every mask the decimal-places tab offers, with its sample 123456; the
    // negative sample is the same text behind a minus sign.
    const std::pair<const char*, const char*> masks[] = {
        {"###0", "123456"}, {"###0.0", "123456.0"}, {"###0.00", "123456.00"},
        {"###0.000", "123456.000"}, {"###0.0000", "123456.0000"}, {"###0.#", "123456"},
        {"###0.##", "123456"}, {"###0.###", "123456"}, {"###0.####", "123456"},
        {"#,##0", "123,456"}, {"#,##0.0", "123,456.0"}, {"#,##0.00", "123,456.00"},
        {"#,##0.000", "123,456.000"}, {"#,##0.0000", "123,456.0000"}, {"#,##0.#", "123,456"},
        {"#,##0.##", "123,456"}, {"#,##0.###", "123,456"}, {"#,##0.####", "123,456"},
        {"￥#,##0", "￥123,456"}, {"￥#,##0.0", "￥123,456.0"}, {"￥#,##0.00", "￥123,456.00"},
        {"￥#,##0.000", "￥123,456.000"}, {"￥#,##0.0000", "￥123,456.0000"}, {"￥#,##0.#", "￥123,456"},
        {"￥#,##0.##", "￥123,456"}, {"￥#,##0.###", "￥123,456"}, {"￥#,##0.####", "￥123,456"},
    };
    for (const auto& [mask, positive] : masks) {
        const QString m = QString::fromUtf8(mask);
        EXPECT_EQ(FormatNumber(123456, m), QString::fromUtf8(positive)) << mask;
        EXPECT_EQ(FormatNumber(-123456, m), QLatin1Char('-') + QString::fromUtf8(positive)) << mask;
    }
}

TEST(FormatNumber, DigitsGroupingAndLiterals)
{
    const FormatCase cases[] = {
        {1234.5, "#,##0.##", "1,234.5"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1e20, "#,##0", "100,000,000,000,000,000,000"},
        {999.5, "#,##0", "1,000"},
        {9.995, "0.00", "10.00"},
        {0.5, "###0.##", "0.5"},
        {0.5, "#.##", ".5"},
        {0.4, "#,##0", "0"},
        {12.5, ".00", "12.50"},
        {5, "000", "005"},
        {0, "0000", "0000"},
        {12345, "0000", "12345"},
        {1234, "00-00", "12-34"},
        {123, "00-00", "01-23"},
        {100, "0%", "100%"},
        {12.345, "0.0%", "12.3%"},
        {1.5, "0.00' kg'", "1.50 kg"},
        {12, "\"数量:\"0", "数量:12"},
        {5, "'a;0#.'0", "a;0#.5"},
        {1.25, "0.0#元", "1.25元"},
        {1.2, "0.0#元", "1.2元"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FormatNumber, RoundsTheDecimalValueHalfAwayFromZero)
{
    const FormatCase cases[] = {
        {2.675, "0.00", "2.68"},    // binary value lies just below 2.675
        {1.005, "0.00", "1.01"},
        {-2.675, "0.00", "-2.68"},
        {0.125, "0.00", "0.13"},    // an exact half goes up, not to even
        {2.5, "###0", "3"},
        {-2.5, "###0", "-3"},
        {0.1 + 0.2, "0.################", "0.3"},
        // The 15-significant-digit step: an exact tie at the 16th digit goes up;
        // a value whose 17-digit form ends in …50 but whose binary value lies
        // below the tie goes down.
        {1000000000000005.0, "0", "1000000000000010"},
        {5909.452822410045, "0.00000000000", "5909.45282241004"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FormatNumber, ZeroNeverShowsAMinusSign)
{
    const FormatCase cases[] = {
        {-0.001, "0.00", "0.00"},
        {-0.004, "#,##0.##", "0"},
        {-0.0, "###0", "0"},
        {-0.0, "", "0"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FormatNumber, Sections)
{
    const char* mask = "#,##0.00;(#,##0.00);'零'";
    const FormatCase cases[] = {
        {1234.5, mask, "1,234.50"},
        {-1234.5, mask, "(1,234.50)"},
        {0, mask, "零"},
        {-0.001, mask, "零"},      // rounds to zero: the zero section
        {0.004, mask, "零"},
        {-1.5, "0.0;;'zero'", "-1.5"}, // empty negative section: the positive one with a minus
        {-0.01, "0.0;(0.00)", "(0.01)"}, // the negative section's own places decide
        {-0.001, "0.0;(0.00)", "0.0"},   // rounds to zero, no zero section: the positive one
        {0, "0.0;-0.0", "0.0"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FormatNumber, EmptyMaskGivesShortestPlainText)
{
    const FormatCase cases[] = {
        {1.5, "", "1.5"},
        {100, "", "100"},
        {-2.5, "", "-2.5"},
        {0, "", "0"},
        {0.1 + 0.2, "", "0.3"},
        {123456789012.0, "", "123456789012"},
        {0.0001, "", "0.0001"},
        {1e20, "", "1e+20"},
        {1.25e-7, "", "1.25e-07"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
    EXPECT_FALSE(FormatNumber(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("0.00")).isEmpty());
}

TEST(DecimalPlacesOf, CountsPlacesAfterThePointOfTheFirstSection)
{
    const std::pair<const char*, int> cases[] = {
        {"###0", 0}, {"###0.00", 2}, {"###0.##", 2}, {"#,##0.0000", 4}, {"￥#,##0.###", 3},
        {"0.0%", 1}, {"0.00;(0.000)", 2}, {"'.00'0", 0}, {"0.0.0", 2}, {"", 0},
    };
    for (const auto& [mask, places] : cases)
        EXPECT_EQ(DecimalPlacesOf(QString::fromUtf8(mask)), places) << mask;
}

struct RoundCase {
    double value;
    const char* mask;
    double money;
    double binary;
};

TEST(RoundToFormat, MoneyRoundsTheDecimalValueAndWeightTheBinaryOne)
{
    const RoundCase cases[] = {
        {2.675, "###0.00", 2.68, 2.67},       // 2.675 is held just below 2.675
        {-2.675, "###0.00", -2.68, -2.67},
        {1.005, "#,##0.##", 1.01, 1.0},
        {0.125, "###0.00", 0.13, 0.13},        // exact binary half: away from zero in both
        {-2.5, "###0", -3, -3},
        {2.5, "###0", 3, 3},
        {123.456, "￥#,##0", 123, 123},
        {2.68, "###0.00", 2.68, 2.68},
        {1234.5678, "###0.0000", 1234.5678, 1234.5678},
        {1.23456789, "0.000000", 1.234568, 1.234568},
        // With five places the extended product of 0.049685 lands exactly on
        // ….5; the true binary value is below it.
        {0.049685, "0.00000", 0.04969, 0.04968},
        {0.029845, "0.00000", 0.02985, 0.02985},
        {1e300, "###0.00", 1e300, 1e300},
    };
    for (const auto& c : cases) {
        const QString mask = QString::fromUtf8(c.mask);
        EXPECT_EQ(RoundMoneyToFormat(c.value, mask), c.money) << c.value << " in " << c.mask;
        EXPECT_EQ(RoundBinaryToFormat(c.value, mask), c.binary) << c.value << " in " << c.mask;
    }
}

TEST(RoundToFormat, ZeroNonFiniteAndEmptyMask)
{
    EXPECT_FALSE(std::signbit(RoundMoneyToFormat(-0.004, QStringLiteral("0.00"))));
    EXPECT_FALSE(std::signbit(RoundBinaryToFormat(-0.004, QStringLiteral("0.00"))));
    EXPECT_TRUE(std::isnan(RoundMoneyToFormat(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("0"))));
    EXPECT_TRUE(std::isinf(RoundBinaryToFormat(std::numeric_limits<double>::infinity(), QStringLiteral("0"))));
    // An empty mask fixes no places: money still loses its binary noise.
    EXPECT_EQ(RoundMoneyToFormat(0.1 + 0.2, QString()), 0.3);
    EXPECT_EQ(RoundBinaryToFormat(0.1 + 0.2, QString()), 0.1 + 0.2);
}

// Money rounding agrees with the shown text, whether the value is already
// rounded (the quick answer) or not, and whichever of several masks came last.
TEST(RoundToFormat, MoneyAgreesWithTheFormattedText)
{
    std::mt19937_64 random(20261214);
    const QString masks[] = {QStringLiteral("0.0000"), QStringLiteral("0.00"), QStringLiteral("0")};
    for (int i = 0; i < 20000; ++i) {
        const QString& mask = masks[i % 3];
        double value;
        switch (i % 4) {
        case 0: value = double(std::int64_t(random() % 100000000) - 50000000) / 100; break; // typed cents
        case 1: value = double(random() % 1000) / 8 * 0.1; break;                          // products
        case 2: value = std::ldexp(double(random() >> 11), -int(random() % 60)); break; // any binary value
        default: value = double(random() % 100000) / 1000 + 0.0005; break;             // halves
        }
        EXPECT_EQ(RoundMoneyToFormat(value, mask), FormatNumber(value, mask).toDouble())
            << qPrintable(QString::number(value, 'g', 17)) << " in " << qPrintable(mask);
    }
}

} // namespace
} // namespace qm
