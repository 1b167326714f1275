/*
 * Builds the note window's receipt, sign-back, paid, void and batch actions, wires each to its
 * command, and keeps their captions and enabled states in step with the current note through
 * refresh(). The three marks share one path in runMark: a browsing check, a right check, the
 * current note's code from the window's callback, the NoteMarks command, then an immediate refresh
 * from the stored row and noteChanged so the window re-reads. The receipt runs NoteReceipt under
 * SafetyNet and signals only when it reports a change. Batch checks its right and a non-empty list
 * before asking the window to open the batch window. m_browsing, last set by refresh, gates every
 * command.
 */
#include "notes/ui/NoteMarkCommands.h"

#include "notes/NoteMarks.h"
#include "notes/NoteReceipt.h"
#include "security/Services.h"
#include "security/ui/RequireRight.h"
#include "store/DbError.h"
#include "core/Prompter.h"
#include "widgets/SafetyNet.h"

#include <QAction>
#include <QWidget>

namespace qm {

namespace {

// An empty record gives an empty code, which each command takes as "nothing to act on" and returns
// quietly.
QString codeOf(const QSqlRecord& note)
{
    return note.value(QStringLiteral("code")).toString();
}

} // namespace

// The window is the QObject parent, so this object and the actions it parents live exactly as long
// as the window.
NoteMarkCommands::NoteMarkCommands(Services& services, QWidget* window)
    : QObject(window), m_services(services), m_window(window)
{
    m_receipt = makeAction("N_Receipt", QStringLiteral("销售收款"));
    m_receipt->setShortcut(QKeySequence(Qt::Key_F8));
    m_signBack = makeAction("N_SignBack", QStringLiteral("标记已签回"));
    m_paid = makeAction("N_Paid", QStringLiteral("标记已收款"));
    m_void = makeAction("N_Void", QStringLiteral("标记已作废"));
    m_batch = makeAction("N_Batch", QStringLiteral("批处理"));
    // The two separators are plain actions so they can travel in listMenuActions alongside the
    // real items.
    m_separator1 = new QAction(this);
    m_separator1->setSeparator(true);
    m_separator2 = new QAction(this);
    m_separator2->setSeparator(true);

    connect(m_receipt, &QAction::triggered, this, &NoteMarkCommands::receipt);
    connect(m_signBack, &QAction::triggered, this, &NoteMarkCommands::toggleSignBack);
    connect(m_paid, &QAction::triggered, this, &NoteMarkCommands::togglePaid);
    connect(m_void, &QAction::triggered, this, &NoteMarkCommands::toggleVoid);
    connect(m_batch, &QAction::triggered, this, &NoteMarkCommands::batch);

    // Until the window reports its first note, the marks have nothing to act on.
    refresh(QSqlRecord(), true, true);
}

NoteMarkCommands::~NoteMarkCommands() = default;

// Every command action is made here, so all of them carry an object name that the window's
// action() lookup can find and all are added to the window.
QAction* NoteMarkCommands::makeAction(const char* name, const QString& caption)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    // The receipt key works anywhere in the note window, as long as it is
    // browsing (the action is disabled while a note is edited).
    action->setShortcutContext(Qt::WindowShortcut);
    if (m_window)
        m_window->addAction(action);
    return action;
}

QList<QAction*> NoteMarkCommands::listMenuActions() const
{
    // The same action objects appear in both menus, so a caption or enabled state set in refresh
    // shows in both at once.
    return {m_receipt, m_separator1, m_signBack, m_paid, m_void, m_separator2, m_batch};
}

QList<QAction*> NoteMarkCommands::moreMenuActions() const
{
    return {m_receipt, m_signBack, m_paid, m_void, m_batch};
}

void NoteMarkCommands::refresh(const QSqlRecord& note, bool listEmpty, bool browsing)
{
    m_browsing = browsing;
    // markMenuState decides each mark item's caption and whether it applies to this note; an item
    // is enabled only when that and browsing both hold.
    const MarkMenuState state = markMenuState(note, listEmpty);
    const std::pair<QAction*, const MarkItemState*> items[] = {
        {m_signBack, &state.signBack}, {m_paid, &state.paid}, {m_void, &state.voided}};
    for (const auto& [action, item] : items) {
        action->setText(item->caption);
        action->setEnabled(browsing && item->enabled);
    }
    // The receipt and batch items depend on browsing alone, not on the note; their own handlers
    // check the note when run.
    m_receipt->setEnabled(browsing);
    m_batch->setEnabled(browsing);
}

QSqlRecord NoteMarkCommands::currentNote() const
{
    return m_currentNote ? m_currentNote() : QSqlRecord();
}

void NoteMarkCommands::runMark(Right right, const std::function<MarkResult(NoteMarks&, const QString&)>& command)
{
    // The actions are disabled while editing, but these methods are public and can be called
    // directly, so the browsing test is repeated here.
    if (!m_browsing)
        return;
    if (!RequireRight(m_services, right, m_window))
        return;
    const QString code = codeOf(currentNote());
    if (code.isEmpty())
        return;
    try {
        NoteMarks marks(m_services, m_window);
        const MarkResult result = command(marks, code);
        // A cancelled command changes nothing, so captions and the list are left as they were.
        if (result == MarkResult::Cancelled)
            return;
        // The captions turn at once, before the window has re-read its list.
        const QSqlRecord stored = marks.note(code);
        // An empty stored row means the note is gone; refresh then treats the list as empty for
        // the mark items.
        refresh(stored, stored.isEmpty(), m_browsing);
        // A note that another seat changed or deleted meanwhile is re-read too,
        // so the list shows what is stored.
        Q_EMIT noteChanged(code);
    } catch (const DbError& e) {
        // On a database error neither the captions nor the list are touched; only the message is
        // shown.
        m_services.prompter().error(m_window, e.message());
    }
}

void NoteMarkCommands::toggleSignBack()
{
    runMark(Rights::NoteSignBack, [](NoteMarks& m, const QString& code) { return m.toggleSignBack(code); });
}

void NoteMarkCommands::togglePaid()
{
    runMark(Rights::NotePaid, [](NoteMarks& m, const QString& code) { return m.togglePaid(code); });
}

void NoteMarkCommands::toggleVoid()
{
    runMark(Rights::NoteVoid, [](NoteMarks& m, const QString& code) { return m.toggleVoid(code); });
}

void NoteMarkCommands::receipt()
{
    if (!m_browsing)
        return;
    const QString code = codeOf(currentNote());
    if (code.isEmpty())
        return;
    // The receipt asks for no right here, unlike the marks and batch; failures inside it are
    // handled by SafetyNet with the window's prompter.
    SafetyNet::run(m_services.prompter(), m_window, [&] {
        if (NoteReceipt(m_services, m_window).run(code).changed)
            Q_EMIT noteChanged(code);
    });
}

void NoteMarkCommands::batch()
{
    if (!m_browsing)
        return;
    if (!RequireRight(m_services, Rights::NoteBatch, m_window))
        return;
    // Batch works over the list, yet it still needs a current note: an empty list gets the notice
    // and no batch window.
    if (currentNote().isEmpty()) {
        m_services.prompter().inform(m_window, QStringLiteral("表记录为空，操作无效！"), QStringLiteral("提示"));
        return;
    }
    Q_EMIT batchRequested();
}

} // namespace qm
