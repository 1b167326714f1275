#pragma once

#include <QString>

namespace qm {

// One field of a CSV line as the program writes it: quoted when it holds a
// comma, a quote or a line break, or starts or ends with a blank. A text that
// a spreadsheet would take for a formula (it begins with =, +, -, @, a tab or
// a carriage return and is not a number) gets a leading apostrophe, so that
// opening the file never runs what a customer's or a product's name says.
QString CsvField(const QString& text);

} // namespace qm
