#include "widgets/WindowActions.h"

#include <QAction>
#include <QWidget>

namespace qm {

QAction* AddWindowAction(QWidget* window, const char* name, const QString& text, QStyle::StandardPixmap icon)
{
    auto* action = new QAction(window->style()->standardIcon(icon), text, window);
    action->setObjectName(QLatin1String(name));
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    return action;
}

} // namespace qm
