/*
 * Builds a log window's view-order menu, two exclusive checkable actions in one action group that
 * report the chosen order through a callback, and maps the F1–F4 keys to grid moves.
 */
#include "widgets/LogViewOrder.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace qm {

QMenu* MakeViewOrderMenu(QWidget* owner, std::function<void(bool newestFirst)> chosen)
{
    auto* menu = new QMenu(QStringLiteral("查看"), owner);
    auto* order = new QActionGroup(menu);
    QAction* newest = menu->addAction(QStringLiteral("后进先出"));
    QAction* oldest = menu->addAction(QStringLiteral("先进先出"));
    newest->setObjectName(QStringLiteral("N_LastInFirstOut"));
    oldest->setObjectName(QStringLiteral("N_FirstInFirstOut"));
    for (QAction* a : {newest, oldest}) {
        a->setCheckable(true);
        order->addAction(a);
    }
    // Only the check mark starts on newest first; `chosen` is not called here, so the caller sets
    // its own starting order.
    newest->setChecked(true);
    // Each lambda holds its own copy of `chosen`; the menu is the context object, so the
    // connections end with it.
    QObject::connect(newest, &QAction::triggered, menu, [chosen] { chosen(true); });
    QObject::connect(oldest, &QAction::triggered, menu, [chosen] { chosen(false); });
    return menu;
}

std::optional<DataGrid::Move> GridMoveForKey(int key)
{
    switch (key) {
    case Qt::Key_F1: return DataGrid::Move::First;
    case Qt::Key_F2: return DataGrid::Move::Prior;
    case Qt::Key_F3: return DataGrid::Move::Next;
    case Qt::Key_F4: return DataGrid::Move::Last;
    default: return std::nullopt;
    }
}

} // namespace qm
