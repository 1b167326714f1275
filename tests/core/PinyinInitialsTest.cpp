#include "core/PinyinInitials.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct InitialsCase {
    const char* text;
    const char* expected;
};

TEST(PinyinInitials, Table)
{
    const InitialsCase cases[] = {
        {"", ""},
        {"北京", "BJ"},
        {"上海ABC", "SHABC"},
        {"张三", "ZS"},
        {"绿", "L"},
        {"啊", "A"},            // B0A1, 1601: first level-1 character
        {"座", "Z"},            // D7F9, 5589: last level-1 character
        {"广州 2号仓 abc", "GZ 2HC abc"}, // spaces, digits and lower case pass through
        {"亍", "C"},            // D8A1, 5601: level 2 is ordered by radical, so ICU gives chù
        {"镕铸件", "RZJ"},       // 镕 is GBK only (E946)
        {"（备注）", "BZ"},      // A3A8 / A3A9: full-width punctuation, zone 3
        {"ａ", ""},             // A3E1: full-width Latin is a symbol zone too
        {"张亍三", "ZCS"},
        {"𠀀乂〇", "HYL"},        // beyond the BMP, level 2, and the ideographic zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(PinyinInitials, OtherCharactersPassThrough)
{
    // 丂 is GBK 8140, outside GB2312: still a Chinese character with an initial.
    EXPECT_EQ(PinyinInitials(QStringLiteral("丂北")), QStringLiteral("KB"));
    EXPECT_EQ(PinyinInitials(QStringLiteral("€")), QStringLiteral("€")); // single byte 80
    // Characters code page 936 cannot hold arrive as '?'.
    EXPECT_EQ(PinyinInitials(QStringLiteral("北😀")), QStringLiteral("B?"));
}

} // namespace
} // namespace qm
