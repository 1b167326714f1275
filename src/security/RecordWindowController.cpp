/*
 * Drives a record window through its Browse, Adding and Editing modes. The public commands check
 * the mode, call hooks such as prepareAdd, saveRecord, discardEdit and closeQuestion, and on
 * success change the mode through setMode. setMode then calls modeEntered and the mode listener.
 * Rights registered per command with setRight are checked before adding, editing or removing. Row
 * navigation works from the count and current row given to setRows.
 */
#include "security/RecordWindowController.h"

#include "security/Services.h"

#include <algorithm>

namespace qm {

RecordWindowController::RecordWindowController(Services& services, Texts texts)
    : m_services(services), m_texts(std::move(texts))
{
}

RecordWindowController::~RecordWindowController() = default;

Prompter& RecordWindowController::prompter()
{
    return m_services.prompter();
}

void RecordWindowController::setRight(Command command, Right right)
{
    m_rights.insert(int(command), right);
}

bool RecordWindowController::checkRight(Command command, QWidget* window)
{
    const auto right = m_rights.constFind(int(command));
    // A command with no registered right is allowed without asking Services.
    return right == m_rights.constEnd() || requireRight(*right, window);
}

bool RecordWindowController::requireRight(Right right, QWidget* window)
{
    if (m_services.HasRight(right))
        return true;
    prompter().inform(window, kNoRightMessage, QStringLiteral("提示"));
    return false;
}

// For example, count 5 with current 9 gives 4, current -3 gives -1, and count 0 always gives -1,
// meaning no current row.
void RecordWindowController::setRows(int count, int current)
{
    m_rowCount = std::max(0, count);
    m_currentRow = m_rowCount == 0 ? -1 : std::clamp(current, -1, m_rowCount - 1);
}

// Gives nothing while editing, on an empty list, or when the step would not move. For example,
// Prior on row 0 clamps to 0 and gives nothing, while Next from -1 gives row 0.
std::optional<int> RecordWindowController::rowFor(Step step) const
{
    if (isEditing() || m_rowCount == 0)
        return std::nullopt;
    int row = m_currentRow;
    switch (step) {
    case Step::First: row = 0; break;
    case Step::Prior: row = std::max(0, m_currentRow - 1); break;
    case Step::Next: row = std::min(m_rowCount - 1, m_currentRow + 1); break;
    case Step::Last: row = m_rowCount - 1; break;
    }
    if (row == m_currentRow)
        return std::nullopt;
    return row;
}

bool RecordWindowController::add(QWidget* window, const std::function<void()>& ready)
{
    if (isEditing() || !prepareAdd(window))
        return false;
    // `ready` runs after the checks pass but before the mode changes, so the listener sees the
    // window already prepared.
    if (ready)
        ready();
    setMode(Mode::Adding);
    return true;
}

bool RecordWindowController::edit(QWidget* window, const std::function<void()>& ready)
{
    if (isEditing() || !prepareEdit(window))
        return false;
    if (ready)
        ready();
    setMode(Mode::Editing);
    return true;
}

bool RecordWindowController::save(QWidget* window)
{
    if (!isEditing() || !saveRecord(window))
        return false;
    setMode(Mode::Browse);
    return true;
}

bool RecordWindowController::cancel(QWidget* window, const std::function<void()>& ready)
{
    if (!isEditing())
        return false;
    // Without a question the cancel goes ahead. With one, only Ok or Yes continues.
    if (const std::optional<Prompter::Message> question = cancelQuestion()) {
        const Prompter::Answer answer = prompter().ask(window, *question);
        if (answer != Prompter::Answer::Ok && answer != Prompter::Answer::Yes)
            return false;
    }
    if (ready)
        ready();
    discard();
    return true;
}

bool RecordWindowController::remove(QWidget* window)
{
    if (isEditing())
        return false;
    // Removal is refused while a record is open for adding or editing.
    return removeRecords(window);
}

void RecordWindowController::markEditing()
{
    // Enters Editing without prepareEdit or the right check.
    if (!isEditing())
        setMode(Mode::Editing);
}

void RecordWindowController::discard()
{
    if (!isEditing())
        return;
    // The mode turns to Browse before discardEdit, so the hook runs with isEditing() already
    // false.
    setMode(Mode::Browse);
    discardEdit();
}

bool RecordWindowController::mayClose(QWidget* window)
{
    if (!isEditing())
        return true;
    const std::optional<Prompter::Message> question = closeQuestion();
    // Without a question the answer counts as No, so the window closes and the changes are given
    // up.
    const Prompter::Answer answer = question ? prompter().ask(window, *question) : Prompter::Answer::No;
    if (answer == Prompter::Answer::Cancel)
        return false;
    // If the save fails, mayClose returns false and the window stays open in its editing mode.
    if (answer == Prompter::Answer::Yes)
        return save(window);
    // The window closes: the changes are given up without reading the record back.
    setMode(Mode::Browse);
    return true;
}

std::optional<Prompter::Message> RecordWindowController::closeQuestion() const
{
    return Prompter::Message{QStringLiteral("是否保存当前修改？"), m_texts.messageCaption, Prompter::Icon::Question,
                             Prompter::Buttons::YesNoCancel, Prompter::Answer::Yes};
}

void RecordWindowController::writeExitLog()
{
    m_services.writeLog(QStringLiteral("退出"), m_texts.logCaption);
}

bool RecordWindowController::prepareAdd(QWidget* window)
{
    return checkRight(Command::Add, window);
}

// Editing and removing both need a current record before the right is checked.
bool RecordWindowController::prepareEdit(QWidget* window)
{
    return hasRecord() && checkRight(Command::Edit, window);
}

bool RecordWindowController::removeRecords(QWidget* window)
{
    return hasRecord() && checkRight(Command::Remove, window);
}

void RecordWindowController::setMode(Mode mode)
{
    // Setting the current mode again is ignored, so modeEntered and the listener fire only on real
    // changes.
    if (m_mode == mode)
        return;
    m_mode = mode;
    modeEntered(mode);
    if (m_modeListener)
        m_modeListener(mode);
}

} // namespace qm
