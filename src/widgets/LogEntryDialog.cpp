/*
 * Shows one log row in a dialog whose read-only fields and description come from the `current`
 * callback, and steps through rows by asking the grid to change its current row and then calling
 * that callback again. The dialog keeps no row of its own, so every refresh and every copy reads
 * whatever row the grid has current at that moment. The buttons and the F2, F3 and Ctrl+C
 * shortcuts run the same three methods.
 */
#include "widgets/LogEntryDialog.h"

#include "core/Prompter.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm {

LogEntryDialog::LogEntryDialog(DataGrid& grid, std::function<Entry()> current, Prompter& prompter,
                               const Layout& layout, QWidget* parent)
    : QDialog(parent), m_grid(grid), m_current(std::move(current)), m_prompter(prompter)
{
    setWindowTitle(layout.title);
    auto* box = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    // One read-only line edit per caption, appended to m_fields in caption order; showCurrent
    // relies on that order to pair edit i with Entry::values[i].
    for (const QString& caption : layout.fieldCaptions) {
        auto* edit = new QLineEdit(page);
        edit->setReadOnly(true);
        auto* label = new QLabel(caption, page);
        label->setBuddy(edit);
        form->addRow(label, edit);
        m_fields << edit;
    }
    m_description = new QPlainTextEdit(page);
    m_description->setReadOnly(true);
    auto* descriptionLabel = new QLabel(layout.descriptionCaption, page);
    descriptionLabel->setBuddy(m_description);
    form->addRow(descriptionLabel, m_description);
    tabs->addTab(page, layout.tab);
    box->addWidget(tabs);

    auto* buttons = new QHBoxLayout;
    auto* prev = new QPushButton(QStringLiteral("上一条(F2)"), this);
    auto* nextButton = new QPushButton(QStringLiteral("下一条(F3)"), this);
    auto* copy = new QPushButton(QStringLiteral("复制信息到粘贴板(Ctrl + C)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    prev->setObjectName(QStringLiteral("BtnPrior"));
    nextButton->setObjectName(QStringLiteral("BtnNext"));
    copy->setObjectName(QStringLiteral("BtnCopy"));
    // The three action buttons lose auto-default so Enter in the dialog does not step or copy; the
    // close button is left as it is.
    for (QPushButton* b : {prev, nextButton, copy})
        b->setAutoDefault(false);
    buttons->addWidget(prev);
    buttons->addWidget(nextButton);
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    box->addLayout(buttons);
    connect(prev, &QPushButton::clicked, this, &LogEntryDialog::previous);
    connect(nextButton, &QPushButton::clicked, this, &LogEntryDialog::next);
    connect(copy, &QPushButton::clicked, this, &LogEntryDialog::copyToClipboard);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { previous(); });
    new QShortcut(QKeySequence(Qt::Key_F3), this, [this] { next(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this, [this] { copyToClipboard(); });
    resize(480, 420);
    // Fills the fields once so the dialog opens on the grid's current row.
    showCurrent();
}

void LogEntryDialog::showCurrent()
{
    const Entry e = m_current();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(e.values.value(i));
    m_description->setPlainText(e.description);
}

void LogEntryDialog::previous()
{
    // The grid moves first so that showCurrent reads the row it landed on.
    m_grid.moveCurrent(DataGrid::Move::Prior);
    showCurrent();
}

void LogEntryDialog::next()
{
    m_grid.moveCurrent(DataGrid::Move::Next);
    showCurrent();
}

void LogEntryDialog::copyToClipboard()
{
    QApplication::clipboard()->setText(m_current().clipboardText);
    m_prompter.inform(this, QStringLiteral("属性已经复制到剪贴板！"), QStringLiteral("提示"));
}

} // namespace qm
