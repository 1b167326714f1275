/*
 * Fits the generic record-window cycle to notes. The constructor ties the add, edit and remove
 * commands to the note rights and reads the class "A" numbering flags once. m_editingCode is set
 * by prepareEdit from the listed note and cleared on add, on a stored save and on discard.
 * codeEditable reads it together with the mode. The window's store step does the actual save, and
 * saveRecord only reports its result.
 */
#include "notes/NoteWindowController.h"

#include "notes/NoteDraft.h"
#include "notes/NoteSaver.h"
#include "security/Services.h"

namespace qm {

NoteWindowController::NoteWindowController(Services& services, NoteDraft& draft, const QString& logCaption)
    : RecordWindowController(services, {logCaption, QStringLiteral("系统信息")}),
      m_draft(draft),
      m_flags(ReadBillFlags(services.db(), QStringLiteral("A")))
{
    setRight(Command::Add, Rights::NoteNew);
    setRight(Command::Edit, Rights::NoteEdit);
    setRight(Command::Remove, Rights::NoteDelete);
}

bool NoteWindowController::codeEditable() const
{
    if (!isEditing())
        return true;
    // A stored note's code may change only with allowEdit; a new note's only when class A does not
    // number automatically.
    if (!m_editingCode.isEmpty())
        return m_flags.allowEdit;
    return !m_flags.autoCode;
}

bool NoteWindowController::ownNote(QWidget* window, const QString& refusal)
{
    const OperatorSession& op = m_services.operatorSession();
    // Applies only when the operator may edit only his own notes and a note is listed; on an empty
    // list it passes and checkListed refuses later.
    if (op.editSelf && m_listed && m_listed->writer != op.name) {
        prompter().inform(window, refusal);
        return false;
    }
    return true;
}

bool NoteWindowController::checkListed(QWidget* window)
{
    if (m_listed)
        return true;
    prompter().inform(window, QStringLiteral("表记录为空，操作无效！"));
    return false;
}

bool NoteWindowController::prepareAdd(QWidget* window)
{
    if (!checkRight(Command::Add, window))
        return false;
    m_editingCode.clear();
    return true;
}

bool NoteWindowController::prepareEdit(QWidget* window)
{
    // Ownership, then the right, then the empty list: the first failure shows its own message and
    // the later checks do not run.
    if (!ownNote(window, QStringLiteral("该单是由其他用户开的，你无权限修改！")) || !checkRight(Command::Edit, window)
        || !checkListed(window))
        return false;
    m_editingCode = m_listed->code;
    return true;
}

bool NoteWindowController::saveRecord(QWidget*)
{
    // With no store step, or when it fails, the editing code is kept, so the same stored note is
    // still the one being edited.
    if (!m_store || !m_store())
        return false;
    m_editingCode.clear();
    return true;
}

void NoteWindowController::discardEdit()
{
    m_editingCode.clear();
}

void NoteWindowController::modeEntered(Mode mode)
{
    // The draft takes changes in add and edit modes and is read-only while browsing.
    m_draft.setEditing(mode != Mode::Browse);
}

std::optional<Prompter::Message> NoteWindowController::cancelQuestion() const
{
    return Prompter::Message{QStringLiteral("您确定要取消本次操作吗？"), QStringLiteral("提示"), Prompter::Icon::Question,
                             Prompter::Buttons::OkCancel, Prompter::Answer::Ok};
}

bool NoteWindowController::removeRecords(QWidget* window)
{
    if (!ownNote(window, QStringLiteral("该单是由其他用户开的，你无权限删除！")) || !checkRight(Command::Remove, window)
        || !checkListed(window))
        return false;
    const QString code = m_listed->code;
    // The question defaults to No, so pressing Enter keeps the note.
    if (!prompter().confirm(window, QStringLiteral("您确定要删除单据编号“") + code + QStringLiteral("”吗？"),
                            QStringLiteral("提示"), Prompter::Answer::No))
        return false;
    DeleteNote(m_services, code, texts().logCaption);
    return true;
}

} // namespace qm
