#pragma once

#include "security/Rights.h"

#include <QList>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <functional>

class QAction;
class QWidget;

namespace qm {

class Services;
class NoteMarks;
enum class MarkResult;

// The note window's commands on the current note of its list: "销售收款"
// (receipt), the sign-back, paid and void items, and "批处理". The actions
// belong to this object and are added to `window` so their keys work there;
// the window puts them into its list menu and its "更多..." menu. Before a
// menu opens, and whenever the current note changes, the window calls
// refresh() so captions and enabled states follow the note.
class NoteMarkCommands : public QObject {
    Q_OBJECT

public:
    NoteMarkCommands(Services& services, QWidget* window);
    ~NoteMarkCommands() override;

    // Where the commands find the current note of the list (every column of
    // Xsfh, at least `code`, `sh`, `sk`, `zf`); an empty record when the list
    // is empty.
    void setCurrentNote(std::function<QSqlRecord()> currentNote) { m_currentNote = std::move(currentNote); }

    // Captions and enabled states from the note; `browsing` is false while a
    // note is being edited, when none of these commands is available.
    void refresh(const QSqlRecord& note, bool listEmpty, bool browsing);

    // The list's context menu from its first item: receipt, separator, the
    // three mark items, separator, "批处理". The window adds its own
    // separator and the courier-tracking item after these.
    QList<QAction*> listMenuActions() const;
    // The items this object contributes to "更多...": receipt, the three mark
    // items, "批处理" (the window places them among its own items).
    QList<QAction*> moreMenuActions() const;

    QAction* receiptAction() const { return m_receipt; }
    QAction* signBackAction() const { return m_signBack; }
    QAction* paidAction() const { return m_paid; }
    QAction* voidAction() const { return m_void; }
    QAction* batchAction() const { return m_batch; }

    // The commands themselves, as the actions run them.
    void receipt();
    void toggleSignBack();
    void togglePaid();
    void toggleVoid();
    void batch();

Q_SIGNALS:
    // A mark or a receipt changed the note (or found it changed by another
    // seat): the window re-reads its list and the editor.
    void noteChanged(const QString& code);
    // "批处理" passed its checks: the window opens the batch window over its list.
    void batchRequested();

private:
    QAction* makeAction(const char* name, const QString& caption);
    QSqlRecord currentNote() const;
    bool browsing() const { return m_browsing; }
    // Right check, the mark on the current note, then the window is told.
    void runMark(Right right, const std::function<MarkResult(NoteMarks&, const QString&)>& command);

    Services& m_services;
    QWidget* m_window;
    std::function<QSqlRecord()> m_currentNote;
    bool m_browsing = true;

    QAction* m_receipt = nullptr;
    QAction* m_signBack = nullptr;
    QAction* m_paid = nullptr;
    QAction* m_void = nullptr;
    QAction* m_batch = nullptr;
    QAction* m_separator1 = nullptr;
    QAction* m_separator2 = nullptr;
};

} // namespace qm
