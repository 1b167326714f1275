#pragma once

#include <QApplication>
#include <QPointer>

namespace qm {

class Prompter;

// The application object of the program and of its tests: the last net under
// the event loop. An exception that leaves an event handler or a slot would
// end the program and a clerk's work without a word; here it is logged,
// shown as an error over the active window, and the program goes on.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    // The prompter the net shows errors through (none: they are only logged).
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }
    Prompter* prompter() const { return m_prompter; }

    bool notify(QObject* receiver, QEvent* event) override;

    // The running application when it is a GuardedApplication.
    static GuardedApplication* instance();

private:
    void report(const QString& text);

    Prompter* m_prompter = nullptr;
    bool m_reporting = false;
};

} // namespace qm
