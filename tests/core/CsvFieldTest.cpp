#include "core/CsvField.h"

#include <gtest/gtest.h>

using namespace qm;

// A field a spreadsheet would run as a formula is written as text; figures,
// quotes and line breaks come back as they were.
TEST(CsvField, FormulasAreNeutralisedFiguresAndTextsKept)
{
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+SUM(A1:A9)", "'+SUM(A1:A9)"},
        {"-2+3", "'-2+3"},
        {"@SUM(1)", "'@SUM(1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"=1,2", "\"'=1,2\""},
        {"-12.50", "-12.50"},
        {"+3", "+3"},
        {"螺丝 M8", "螺丝 M8"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.text)), QString::fromUtf8(c.written)) << c.text;
}
