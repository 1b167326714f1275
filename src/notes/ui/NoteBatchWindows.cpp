/*
 * Builds two dialogs over the note list. TFrmFinalGoodsBatch offers the actions NoteBatch::actions
 * gives for deletionAllowed. After a Yes/No question it applies the chosen action either to every
 * note the list finds or to the selected ones, and sets m_ran only once that has run.
 * TFrmBatchBack gathers note numbers into a list, typed or scanned, checking each with
 * BatchSignBack::lookup and stamping it with the chosen sign-back date and the current time. On OK
 * it hands every entry to BatchSignBack::apply and reports the count. Both dialogs connect their
 * handlers through SafetyNet::guarded with the services' prompter.
 */
#include "notes/ui/NoteBatchWindows.h"

#include "core/DateDisplay.h"
#include "core/Prompter.h"
#include "security/Services.h"
#include "widgets/SafetyNet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

// Adds OK and Cancel with mnemonic captions and the object names BtnOK and BtnCancel. Only Cancel
// is wired, to reject(), so each caller finds OK by name and connects its own handler; OK never
// closes a dialog by itself.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// ------------------------------------------------------------------ batch marks

TFrmFinalGoodsBatch::TFrmFinalGoodsBatch(Services& services, Scope scope, bool deletionAllowed,
                                         const QString& windowCaption, QWidget* parent)
    : QDialog(parent), m_services(services), m_scope(std::move(scope)), m_windowCaption(windowCaption)
{
    setObjectName(QStringLiteral("FrmFinalGoodsBatch"));
    setWindowTitle(QStringLiteral("批量处理"));
    m_action = new QComboBox(this);
    m_action->setObjectName(QStringLiteral("cbbAction"));
    // Each item's data holds the BatchAction as an int, and run() casts currentData() back to the
    // enum, so item order does not matter.
    for (BatchAction a : NoteBatch::actions(deletionAllowed))
        m_action->addItem(NoteBatch::caption(a), int(a));
    auto* actionRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("执行动作："), this);
    label->setBuddy(m_action);
    actionRow->addWidget(label);
    actionRow->addWidget(m_action, 1);

    auto* scopeBox = new QGroupBox(QStringLiteral("影响范围"), this);
    m_every = new QRadioButton(QStringLiteral("表格中的所有数据"), scopeBox);
    m_every->setObjectName(QStringLiteral("rbAll"));
    m_selected = new QRadioButton(QStringLiteral("已选择的数据"), scopeBox);
    m_selected->setObjectName(QStringLiteral("rbSelected"));
    // The selected notes are the default scope; "every note" must be picked on purpose.
    m_selected->setChecked(true);
    auto* scopeLayout = new QVBoxLayout(scopeBox);
    scopeLayout->addWidget(m_every);
    scopeLayout->addWidget(m_selected);

    QDialogButtonBox* buttons = okCancel(this);
    // OK goes only to run(), so the dialog closes through run()'s accept() and only after the
    // action has been applied.
    connect(buttons->findChild<QPushButton*>(QStringLiteral("BtnOK")), &QPushButton::clicked, this,
            SafetyNet::guarded(m_services.prompter(), this, [this] { run(); }));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(actionRow);
    layout->addWidget(scopeBox);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void TFrmFinalGoodsBatch::run()
{
    const auto action = static_cast<BatchAction>(m_action->currentData().toInt());
    const bool every = m_every->isChecked();
    // No is the default answer, so a hasty Enter on the question changes nothing. Any answer but
    // Yes returns with m_ran still false.
    if (m_services.prompter().ask(this, {NoteBatch::question(action, every), QStringLiteral("提示"),
                                         Prompter::Icon::Question, Prompter::Buttons::YesNo, Prompter::Answer::No})
        != Prompter::Answer::Yes)
        return;
    // The scope callbacks are called only after the confirmation, so the codes are those of the
    // list at this moment, the current note included in the selection.
    const QStringList codes = every ? m_scope.everyNote() : m_scope.selected();
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard's destructor restores the cursor even when apply throws, so a failure never
        // leaves the wait cursor set.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        NoteBatch::apply(m_services, action, codes, m_windowCaption);
    }
    // Reached only when apply returned normally; a throw skips both m_ran and accept(), so the
    // dialog stays open and ran() stays false.
    m_ran = true;
    accept();
}

// ------------------------------------------------------------- batch sign-back

TFrmBatchBack::TFrmBatchBack(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("FrmBatchBack"));
    setWindowTitle(QStringLiteral("批量回单录入"));
    auto* hint = new QLabel(QStringLiteral("在输入框内，输入送货单号码然后按回车键，\r\n\r\n或使用扫描枪读取送货单号码，"
                                           "最后按确定开始批处理！"),
                            this);
    hint->setWordWrap(true);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edtCode"));
    QFont big = m_number->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    m_number->setFont(big);
    // Enter takes the number; a scanner types it and Enter, fast.
    connect(m_number, &QLineEdit::returnPressed, this,
            SafetyNet::guarded(m_services.prompter(), this, [this] { takeNumber(); }));
    // The sign-back date starts at today; every number taken afterwards is stamped with whatever
    // date the box holds at that moment.
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(DateDisplay::shortFormat());

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvCodes"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("送货单号"), QStringLiteral("送货日期"), QStringLiteral("签回日期")});
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 100);
    m_list->setColumnWidth(2, 130);
    m_list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    m_list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Delete triggers the undo only while the list itself has the focus (WidgetShortcut), so
    // Delete in the number box still edits its text.
    auto* undo = new QAction(QStringLiteral("撤销签回(支持多选)"), this);
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Delete);
    undo->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(undo);
    connect(undo, &QAction::triggered, this, [this] { removeSelected(); });
    connect(m_list, &QTreeWidget::customContextMenuRequested, this, [this, undo](const QPoint& at) {
        // The menu's undo is enabled only when rows are selected.
        undo->setEnabled(!m_list->selectedItems().isEmpty());
        QMenu menu(this);
        menu.addAction(undo);
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("签回日期："), this));
    dateRow->addWidget(m_date);
    dateRow->addStretch(1);

    QDialogButtonBox* buttons = okCancel(this);
    QPushButton* ok = buttons->findChild<QPushButton*>(QStringLiteral("BtnOK"));
    connect(ok, &QPushButton::clicked, this, SafetyNet::guarded(m_services.prompter(), this, [this] { confirm(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_number);
    layout->addLayout(dateRow);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(440, 520);
    // The number box starts with the focus, so a scanner can type into it at once.
    m_number->setFocus();
}

bool TFrmBatchBack::takeNumber()
{
    // Blank input returns true, so confirm() goes on with whatever the list already holds.
    const QString code = m_number->text().trimmed();
    if (code.isEmpty())
        return true;
    // A number already in the list is dropped without a second lookup or a message, and counts as
    // taken.
    if (!m_list->findItems(code, Qt::MatchExactly, 0).isEmpty()) {
        m_number->clear();
        return true;
    }
    const BatchSignBack::Lookup found = BatchSignBack::lookup(m_services.db(), code);
    // A refused number keeps its text selected, so the next scan or typing replaces it. Returning
    // false stops confirm().
    if (found.refusal) {
        m_services.prompter().inform(this, *found.refusal);
        m_number->selectAll();
        m_number->setFocus();
        return false;
    }
    // The chosen date is joined to the current time of day with the milliseconds dropped, e.g.
    // 14:05:33.721 becomes 14:05:33.
    const QDateTime signedAt(m_date->date(), QTime::currentTime().addMSecs(-QTime::currentTime().msec()));
    auto* item = new QTreeWidgetItem(m_list, {code, DateDisplay::date(found.orderDate), DateDisplay::dateTime(signedAt)});
    // The exact QDateTime is kept under UserRole in column 2 because the shown text is only
    // formatted; confirm() reads it back from there.
    item->setData(2, Qt::UserRole, signedAt);
    item->setIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setTextAlignment(2, Qt::AlignCenter);
    m_list->scrollToItem(item);
    m_number->clear();
    return true;
}

void TFrmBatchBack::keyPressEvent(QKeyEvent* event)
{
    // Enter ends a number, never the window: a scanner sends one after every
    // number. A button with the focus still takes it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only a push button that has the focus gets clicked. Otherwise the key is swallowed, so
        // QDialog's default-button handling never accepts the window.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmBatchBack::removeSelected()
{
    // Deleting the items removes their rows from the tree. Only confirm() passes the remaining
    // rows to BatchSignBack::apply.
    qDeleteAll(m_list->selectedItems());
}

void TFrmBatchBack::confirm()
{
    // A number still in the box is taken first. If it is refused, confirm stops so the operator
    // sees the message instead of a batch run.
    if (!takeNumber())
        return;
    if (m_list->topLevelItemCount() == 0) {
        m_services.prompter().inform(this, QStringLiteral("请先读取送货单号！"));
        m_number->setFocus();
        return;
    }
    QList<BatchSignBack::Entry> entries;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        entries.append({item->text(0), item->data(2, Qt::UserRole).toDateTime()});
    }
    // Each entry pairs a note number with its sign-back time. The operator's name goes with them,
    // and the count returned is what the message shows.
    const int count = BatchSignBack::apply(m_services.db(), entries, m_services.operatorSession().name);
    m_list->clear();
    m_services.prompter().inform(this, QStringLiteral("处理完成！\r\n\r\n本次共签回%1张单！").arg(count));
    accept();
}

} // namespace qm
