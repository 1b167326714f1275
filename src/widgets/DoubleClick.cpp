/*
 * Runs a callback when a widget is double-clicked. A small event filter, parented to the widget,
 * watches its events and swallows each double click after running the callback.
 */
#include "widgets/DoubleClick.h"

#include <QEvent>
#include <QWidget>

namespace qm {

namespace {

class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The double click is consumed here, so the widget's own double-click handling never
            // sees it. Every other event goes on to the base filter.
            m_run();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};

} // namespace

void OnDoubleClick(QWidget* widget, std::function<void()> run)
{
    // The filter's parent is the widget, so it is destroyed with the widget. Calling this twice
    // installs two filters.
    widget->installEventFilter(new DoubleClickFilter(widget, std::move(run)));
}

} // namespace qm
