#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qm {

// `wanted` moved and, when larger, cut so that it lies inside `area` (a
// screen's available geometry).
QRect FitInside(const QRect& wanted, const QRect& area);

// Where a box of `size` stands centred over the window `owner`, kept inside `area`.
QPoint CentredOver(const QSize& size, const QRect& owner, const QRect& area);

// A window no larger than the screen it opens on, and wholly on it.
void KeepOnScreen(QWidget* window);

// `wanted`, cut to nine tenths of the screen `window` opens on: the size a
// large window opens with.
QSize WithinScreen(const QWidget* window, const QSize& wanted);

// The window a message or question belongs to: the window of `widget`, or,
// when none is given, the modal window in front, else the active window.
QWidget* OwnerWindow(QWidget* widget);

// A shown dialog centred over its owner window, on that window's screen,
// raised and active, so it never opens behind the window that asked.
void PlaceOver(QWidget* dialog, QWidget* owner);

} // namespace qm
