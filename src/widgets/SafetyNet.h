#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace qm {

class Prompter;

// The one net under everything a window does that may reach the database.
//
// Who does what (docs/architecture.md):
// - the store and the logic libraries throw DbError when the engine fails
//   and ConversionError when a stored text has the wrong form; what an
//   operator may expect (a refusal, a failed check) they return as an
//   outcome, and they never show anything;
// - windows show outcomes, and run their commands, slots and event handlers
//   through SafetyNet: a thrown error is shown over the window, which stays
//   open with its data as it was;
// - GuardedApplication catches whatever still escapes an event handler,
//   logs it, shows it and keeps the program running.
namespace SafetyNet {

// The text shown for an error: the message of a DbError or ConversionError
// (the engine's text with what it means), else the exception's own text.
QString messageFor(const std::exception& error);

// Runs `work`; after an error it shows the message over `window` and
// answers false.
bool run(Prompter& prompter, QWidget* window, const std::function<void()>& work);

// `work` as a slot for connect() that runs through run().
template <typename Work>
auto guarded(Prompter& prompter, QWidget* window, Work work)
{
    return [&prompter, window, work = std::move(work)] { run(prompter, window, work); };
}

} // namespace SafetyNet
} // namespace qm
