#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qm::test {

// Key presses delivered the way the keyboard delivers them to the focused
// widget (press, then release), for driving widgets without a display.
inline void keyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

inline void keyClicks(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        keyClick(widget, key, Qt::NoModifier, QString(c));
    }
}

} // namespace qm::test
