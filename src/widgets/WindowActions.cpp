/*
 * Creates a window's command actions, owned by the window and added to it, with an optional
 * shortcut and standard style icon, their trigger run through SafetyNet::guarded; AddToolBarAction
 * builds the action through AddWindowAction and then puts that same action on a tool bar.
 */
#include "widgets/WindowActions.h"

#include "widgets/SafetyNet.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace qm {

QAction* AddWindowAction(QWidget* window, Prompter& prompter, const WindowActionSpec& spec, std::function<void()> run)
{
    auto* action = new QAction(spec.text, window);
    action->setObjectName(QLatin1String(spec.name));
    if (spec.icon)
        action->setIcon(window->style()->standardIcon(*spec.icon));
    if (!spec.shortcut.isEmpty())
        action->setShortcut(spec.shortcut);
    // WindowShortcut limits the shortcut to the time the window is active; adding the action to
    // the window lets the shortcut fire without a menu or tool bar.
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    // With an empty run the action is still created, but triggering it does nothing.
    if (run)
        QObject::connect(action, &QAction::triggered, window, SafetyNet::guarded(prompter, window, std::move(run)));
    return action;
}

QAction* AddToolBarAction(QToolBar* bar, QWidget* window, Prompter& prompter, const WindowActionSpec& spec,
                          std::function<void()> run)
{
    QAction* action = AddWindowAction(window, prompter, spec, std::move(run));
    bar->addAction(action);
    return action;
}

} // namespace qm
