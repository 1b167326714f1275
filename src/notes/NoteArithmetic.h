#pragma once

#include "notes/NoteRecord.h"
#include "notes/NoteSettings.h"

#include <QString>
#include <optional>
#include <vector>

namespace qm {

// The value of a specification read as a product expression: only digits,
// '.', '*', '+', 'x' and 'X' are kept, 'x'/'X' multiply, '*' binds tighter
// than '+'. "10x20" is 200, "1.5*2+3mm" is 6, "20×30" (full-width sign) is
// 2030; an empty or malformed text is 0.
double SpecExpressionValue(const QString& spec);

// The line amount by a total mode from quantity c, weight g, price p, unit
// weight u and discount d (zk ÷ 100); none for mode 0 (the amount is typed)
// or a mode the program does not know.
std::optional<double> LineAmount(int totalMode, double c, double g, double p, double u, double d);

// Weight as RecalcLine computes it before the amount: by weight mode from the
// line's quantity, unit weight and specification, or the line's own weight.
double RecalcWeightCandidate(const NoteLine& line, int weightMode);
// Weight as the specification gives it (ApplySpecWeight).
double SpecWeight(const NoteLine& line, int weightMode);
// Weight as a new unit weight gives it (rule W1).
double UnitWeightCandidate(const NoteLine& line, int weightMode);
// The quantity that a weight w gives by the quantity mode, rounded to the
// quantity format; none when the mode computes nothing or u or w is 0.
std::optional<double> QuantityFromWeight(const NoteLine& line, double w, const NoteSettings& settings);

// Stored forms of computed values: rounded to their format when the option is on.
double StoredWeight(double value, const NoteSettings& settings);
double StoredMoney(double value, const NoteSettings& settings);

// A value as it enters the note's sums: taken to 4 decimal places.
double FourPlaces(double value);

// Sums over lines, each value taken to 4 places and each sum kept to 4 places.
struct NoteSums {
    int lines = 0;
    double money = 0; // Total
    double cost = 0;  // cbtotal
    double profit = 0; // lrtotal
    double quantity = 0;
    double unitWeight = 0;
    double weight = 0;
};
NoteSums SumLines(const std::vector<NoteLine>& lines);

// What the line grid's footer shows; a column without a sum holds "".
struct NoteFooter {
    QString itemcode;   // "合计：" + number of lines
    QString money;      // 1173
    QString countt;     // 1170
    QString cb;         // 1174
    QString lr;         // 1175
    QString unitWeight; // 1171
    QString weight;     // 1172
    QString amountInWords; // MoneyToCapital(Σ money), under the lines
};
NoteFooter MakeFooter(const std::vector<NoteLine>& lines, const NoteSettings& settings);

// A refused line command: the text and caption to show (information icon)
// and the line column to focus afterwards ("" to leave the focus).
struct NoteRefusal {
    QString text;
    QString caption;
    QString focusColumn;
};

// Before a line is inserted into a note that has `lineCount` lines.
std::optional<NoteRefusal> CheckLineInsert(int lineCount, const NoteSettings& settings);
// Where the grid's focus goes before an insertion: "itemcode" when the note
// has lines and the current column is neither itemcode nor itemname, else "".
QString ColumnBeforeInsert(const QString& currentColumn, int lineCount);
// Before a line is posted: the name, quantity and price checks in that order.
std::optional<NoteRefusal> CheckLinePost(const NoteLine& line, const NoteSettings& settings);

} // namespace qm
