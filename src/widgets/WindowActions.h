#pragma once

#include <QKeySequence>
#include <QString>
#include <QStyle>

#include <functional>
#include <optional>

class QAction;
class QToolBar;
class QWidget;

namespace qm {

class Prompter;

// What a window's command is: its name (tests and rights find it by
// objectName), caption, shortcut and standard icon.
struct WindowActionSpec {
    const char* name;
    QString text;
    QKeySequence shortcut = {};
    std::optional<QStyle::StandardPixmap> icon = std::nullopt;
};

// What a command whose window the program does not have yet says.
inline QString NotYetOpenMessage(const QString& caption)
{
    return QStringLiteral("“%1”功能暂未开放。").arg(caption);
}

// The one way a window makes its commands: the action belongs to the
// window, its shortcut is active while the window is, and triggering it
// runs `run` through the SafetyNet, so an error of the database is shown
// over the window and the window stays as it was.
QAction* AddWindowAction(QWidget* window, Prompter& prompter, const WindowActionSpec& spec, std::function<void()> run);

// The same command, shown on the window's tool bar as well.
QAction* AddToolBarAction(QToolBar* bar, QWidget* window, Prompter& prompter, const WindowActionSpec& spec,
                          std::function<void()> run);

} // namespace qm
