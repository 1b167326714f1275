#include "widgets/GuardedApplication.h"

#include "core/Prompter.h"
#include "widgets/SafetyNet.h"

#include <QDebug>

namespace qm {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

GuardedApplication* GuardedApplication::instance()
{
    return dynamic_cast<GuardedApplication*>(QCoreApplication::instance());
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(SafetyNet::messageFor(e));
    } catch (...) {
        report(QStringLiteral("程序遇到未知错误。"));
    }
    return false;
}

void GuardedApplication::report(const QString& text)
{
    qCritical().noquote() << "quillmark: an error reached the event loop:" << text;
    // An error while the message is up is only logged: the box itself runs
    // events, and one box at a time is all an operator can read.
    if (!m_prompter || m_reporting)
        return;
    m_reporting = true;
    try {
        m_prompter->error(activeWindow(), text);
    } catch (...) {
    }
    m_reporting = false;
}

} // namespace qm
