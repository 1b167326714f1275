#pragma once

#include <QColor>
#include <QString>

class QLabel;

namespace qm {

class DataGrid;
class SessionSettings;

// A colour setting as the parameters windows store it: "$00BBGGRR" or the
// same 32-bit value in decimal; system colours (high byte FF) map to the
// palette. `fallback` when the text reads as neither.
QColor ColorFromSetting(const QString& text, const QColor& fallback = QColor());

// The label of a required field in the firm's KeyFieldStyle: bold, italic
// and underline as set, and its colour.
void ApplyKeyFieldStyle(QLabel& label, const SessionSettings& settings);

// The DisplayFormats of the well-known money, price, quantity and weight
// columns a grid has, and of the footers of the summed ones.
void ApplyGridFormats(DataGrid& grid, const SessionSettings& settings);

} // namespace qm
