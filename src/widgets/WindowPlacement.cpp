/*
 * Geometry helpers that keep windows and dialogs on the screen they belong to. FitInside and
 * CentredOver are plain rectangle arithmetic; KeepOnScreen, WithinScreen and PlaceOver read the
 * available geometry of the widget's screen, else of the primary screen.
 */
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qm {

QRect FitInside(const QRect& wanted, const QRect& area)
{
    // The size is capped first so the upper bound of qBound never falls below the lower: 500 wide
    // at x 900 in an area spanning 0..1000 moves to x 500.
    const QSize size = wanted.size().boundedTo(area.size());
    const int x = qBound(area.x(), wanted.x(), area.x() + area.width() - size.width());
    const int y = qBound(area.y(), wanted.y(), area.y() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}

QPoint CentredOver(const QSize& size, const QRect& owner, const QRect& area)
{
    // The box may start off screen here; FitInside pulls it back inside the area.
    const QPoint topLeft = owner.center() - QPoint(size.width() / 2, size.height() / 2);
    return FitInside(QRect(topLeft, size), area).topLeft();
}

namespace {

QRect AvailableArea(const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void KeepOnScreen(QWidget* window)
{
    const QRect area = AvailableArea(window);
    if (!window || area.isEmpty())
        return;
    // The frame (title bar, borders) comes on top of the client area.
    const QRect frame = window->frameGeometry();
    // The decoration is the frame size minus the client size; the frame is fitted, then the client
    // is resized by that difference, so the title bar and borders stay on screen too.
    const QSize decoration = frame.size() - window->geometry().size();
    const QRect inner = FitInside(QRect(frame.topLeft(), window->size() + decoration), area);
    window->resize(inner.size() - decoration);
    window->move(inner.topLeft());
}

QSize WithinScreen(const QWidget* window, const QSize& wanted)
{
    QRect area = AvailableArea(window);
    // With no screen a 1280x1024 area is assumed, so a window opens at most 1152x921.
    if (area.isEmpty())
        area = QRect(0, 0, 1280, 1024);
    return wanted.boundedTo(QSize(area.width() * 9 / 10, area.height() * 9 / 10));
}

QWidget* OwnerWindow(QWidget* widget)
{
    if (widget)
        return widget->window();
    // Without a widget, a modal window in front wins over the active window; the result is null
    // when neither exists.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void PlaceOver(QWidget* dialog, QWidget* owner)
{
    if (!dialog)
        return;
    // An absent or hidden owner leaves the dialog where it is, but it is still raised and
    // activated.
    if (owner && owner->isVisible()) {
        const QRect area = AvailableArea(owner);
        if (!area.isEmpty())
            dialog->move(CentredOver(dialog->frameGeometry().size(), owner->frameGeometry(), area));
    }
    dialog->raise();
    dialog->activateWindow();
}

} // namespace qm
