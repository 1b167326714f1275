#pragma once

#include <QString>
#include <QVariant>

namespace qm::report {

// How expressions treat the values of fields, variables and literals: a null
// prints nothing and counts as 0 in arithmetic; numbers are doubles.
namespace value {

bool IsNull(const QVariant& v);
// Held as a number type (or bool); text holding digits is still text.
bool IsNumber(const QVariant& v);
// The number the value stands for: numbers, text holding a number, null as 0.
// ok is false for text that is not a number and for other types.
double ToNumber(const QVariant& v, bool* ok = nullptr);
// Conditions: true, a non-zero number, text other than "", "0" and "false".
bool IsTrue(const QVariant& v);
// The plain text of a value: "" for null and blobs, numbers in their shortest
// form (1.5, 100), dates as yyyy-MM-dd, date-times with the time when it is not midnight.
QString ToText(const QVariant& v);
// The text with a display format: number masks ("#,##0.00", the program's
// masks) for numbers and text holding numbers, Qt date patterns for dates.
QString Format(const QVariant& v, const QString& displayFormat);
// <0, 0, >0: numbers (and nulls beside numbers) by value, dates by time, else by text.
int Compare(const QVariant& a, const QVariant& b);

} // namespace value
} // namespace qm::report
