#include "widgets/WindowActions.h"

#include "widgets/SafetyNet.h"

#include <QAction>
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
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    if (run)
        QObject::connect(action, &QAction::triggered, window, SafetyNet::guarded(prompter, window, std::move(run)));
    return action;
}

} // namespace qm
