#pragma once

#include <QStyle>
#include <QString>

class QAction;
class QWidget;

namespace qm {

// A command of a window: named (tests and rights find it by objectName),
// with its caption and a standard icon, and its shortcut active while the
// window is.
QAction* AddWindowAction(QWidget* window, const char* name, const QString& text, QStyle::StandardPixmap icon);

} // namespace qm
