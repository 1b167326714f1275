/*
 * Turns a DbError or ConversionError thrown by a window's work into a message shown over that
 * window; messageFor picks the text and run wraps the work, answering true only when it finished
 * without one of those two errors.
 */
#include "widgets/SafetyNet.h"

#include "core/Prompter.h"
#include "store/DbError.h"

namespace qm::SafetyNet {

QString messageFor(const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return db->message();
    if (const auto* conversion = dynamic_cast<const ConversionError*>(&error))
        return conversion->message();
    return QString::fromLocal8Bit(error.what());
}

bool run(Prompter& prompter, QWidget* window, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const DbError& e) {
        prompter.error(window, messageFor(e));
    } catch (const ConversionError& e) {
        prompter.error(window, messageFor(e));
    }
    // Only those two error types are caught here; any other exception leaves run.
    return false;
}

} // namespace qm::SafetyNet
