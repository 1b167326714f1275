#pragma once

#include <QString>

namespace qm {

// Display masks of the settings ("#,##0.00", "￥#,##0.##", "0000", "0%"):
// '0' forced digit, '#' optional digit, the first '.' the decimal point, ','
// in the integer part turns on thousands grouping, '…' or "…" quoted text and
// all other characters are literal; "positive;negative;zero" sections.

// The value shown in the mask; an empty mask gives the shortest plain form ("1.5", "100").
QString FormatNumber(double value, const QString& mask);

// Number of '0' and '#' places after the decimal point of the mask's first section.
int DecimalPlacesOf(const QString& mask);

// Money rounding: the value taken to 15 significant digits, then rounded half away
// from zero to the mask's decimal places (2.675 gives 2.68 with "###0.00").
double RoundMoneyToFormat(double value, const QString& mask);

// Weight and quantity rounding: the binary value itself rounded half away from zero
// to the mask's decimal places (a computed 2.675 held just below gives 2.67).
double RoundBinaryToFormat(double value, const QString& mask);

} // namespace qm
