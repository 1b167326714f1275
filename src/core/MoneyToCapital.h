#pragma once

#include <QString>

namespace qm {

// The amount in capital numerals with yuan/jiao/fen and place units, as printed
// on notes and receipts: 100.5 gives 壹佰元伍角整. NaN or infinity gives "".
QString MoneyToCapital(double amount);

// The whole-yuan amount (rounded half away from zero) written digit by digit
// without units, for forms with one box per digit: 305 gives 叁零伍.
QString DigitsToCapital(double amount);

} // namespace qm
