#pragma once

#include "widgets/DataGrid.h"

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace qm {

// "查看" of a log window: "后进先出" (newest first, the first choice) and
// "先进先出", one of them checked; `chosen` receives true for newest first.
QMenu* MakeViewOrderMenu(QWidget* owner, std::function<void(bool newestFirst)> chosen);

// The row a log window's F1–F4 go to (first, previous, next, last); none
// for any other key.
std::optional<DataGrid::Move> GridMoveForKey(int key);

} // namespace qm
