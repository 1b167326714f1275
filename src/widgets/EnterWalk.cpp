/*
 * Makes Enter move focus on like Tab. A filter owned by the box turns each Enter or Return press
 * into a Tab press sent to the same box. An optional check runs first and may keep the focus where
 * it is.
 */
#include "widgets/EnterWalk.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qm {

namespace {

class EnterWalker : public QObject {
public:
    EnterWalker(QWidget* box, std::function<bool()> mayLeave) : QObject(box), m_mayLeave(std::move(mayLeave)) {}

protected:
    // Events other than Enter and Return presses are not handled here. When the check refuses, the
    // press is swallowed so focus stays. Otherwise a synthetic Tab is sent and the Enter itself is
    // swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!IsEnterKey(event))
            return false;
        if (m_mayLeave && !m_mayLeave())
            return true;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &tab);
        return true;
    }

private:
    std::function<bool()> m_mayLeave;
};

} // namespace

bool IsEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Return is the main keyboard's key and Enter is the keypad's. Both count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void WalkOnEnter(QWidget* box, std::function<bool()> mayLeave)
{
    box->installEventFilter(new EnterWalker(box, std::move(mayLeave)));
}

} // namespace qm
