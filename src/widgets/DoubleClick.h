#pragma once

#include <functional>

class QWidget;

namespace qm {

// Runs `run` when `widget` is double-clicked (the double click goes no further).
void OnDoubleClick(QWidget* widget, std::function<void()> run);

} // namespace qm
