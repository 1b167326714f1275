#pragma once

#include "security/RecordWindowController.h"
#include "widgets/WindowActions.h"

#include <QList>

#include <array>

class QAction;
class QWidget;

namespace qm {

// The parts every record window shares around its controller.

// The four navigation commands, in order first, prior, next, last: by
// default "首记录", "上一记录", "下一记录", "末记录" with their icons.
using NavigationSpecs = std::array<WindowActionSpec, 4>;
NavigationSpecs RecordNavigationSpecs();

// Makes the navigation commands; each moves through the controller's rows
// (`go` receives the step; the window moves its list).
QList<QAction*> AddNavigationActions(QWidget* window, RecordWindowController& controller, const NavigationSpecs& specs,
                                     std::function<void(RecordWindowController::Step)> go);

// Closing a record window: the save question while editing, then its
// "退出" line. False when the window stays open (the operator cancelled, or
// the save was refused or failed). A log line that cannot be written is
// shown and does not keep the window open.
bool CloseRecordWindow(QWidget* window, RecordWindowController& controller);

// The "退出" line of a window without a controller; a line that cannot be
// written is shown and does not keep the window open.
void WriteExitLine(Services& services, QWidget* window, const QString& caption);

} // namespace qm
