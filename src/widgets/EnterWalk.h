#pragma once

#include <functional>

class QEvent;
class QWidget;

namespace qm {

// Whether the event is a press of Enter or Return.
bool IsEnterKey(const QEvent* event);

// Clerks type a form with Enter: Enter in `box` moves on to the next box as
// Tab does. `mayLeave`, when given, may keep the focus in the box (a check
// that failed and said so).
void WalkOnEnter(QWidget* box, std::function<bool()> mayLeave = {});

} // namespace qm
