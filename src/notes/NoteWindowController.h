#pragma once

#include "security/RecordWindowController.h"
#include "store/BillNumbering.h"

#include <QString>

#include <optional>

namespace qm {

class NoteDraft;

// The edit cycle of the note window: one note at a time, new or stored,
// with the checks of each command in the window's order (own notes only,
// the sales rights, an empty list), deleting a note, the cancel and close
// questions, and the numbering flags of class A. The draft follows the mode.
class NoteWindowController : public RecordWindowController {
public:
    NoteWindowController(Services& services, NoteDraft& draft, const QString& logCaption);

    // The list's current note (its code and who wrote it); none on an empty list.
    struct ListedNote {
        QString code;
        QString writer; // username
    };
    void setListedNote(const std::optional<ListedNote>& note) { m_listed = note; }

    // The stored note being edited; empty for a new one and while browsing.
    const QString& editingCode() const { return m_editingCode; }
    void setEditingCode(const QString& code) { m_editingCode = code; }

    // How class A numbers its notes (read when the window opens).
    const BillFlags& billFlags() const { return m_flags; }
    // Whether the code box takes typing in the current mode.
    bool codeEditable() const;

    // The window's own part of a save (what it typed flushed, the saver run
    // with its questions); true once stored.
    void setStoreStep(std::function<bool()> store) { m_store = std::move(store); }

    // Refuses a command on an empty list: "表记录为空，操作无效！".
    bool checkListed(QWidget* window);

protected:
    bool prepareAdd(QWidget* window) override;
    bool prepareEdit(QWidget* window) override;
    bool saveRecord(QWidget* window) override;
    void discardEdit() override;
    std::optional<Prompter::Message> cancelQuestion() const override;
    bool removeRecords(QWidget* window) override;
    void modeEntered(Mode mode) override;

private:
    // Refuses another operator's note when the operator may change only his own.
    bool ownNote(QWidget* window, const QString& refusal);

    NoteDraft& m_draft;
    BillFlags m_flags;
    std::optional<ListedNote> m_listed;
    QString m_editingCode;
    std::function<bool()> m_store;
};

} // namespace qm
