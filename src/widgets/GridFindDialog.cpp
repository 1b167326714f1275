/*
 * Lets the user search a grid's rows, non-modally. Each button press builds a FindRequest from the
 * text, the chosen column and the two options, then calls DataGrid::find forwards or backwards. A
 * "not found" message stays until the text is edited or the next search succeeds. reload()
 * rebuilds the column list from the grid's current shown columns.
 */
#include "widgets/GridFindDialog.h"

#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

GridFindDialog::GridFindDialog(DataGrid* grid)
    : QDialog(grid), m_grid(grid), m_text(new QLineEdit), m_column(new QComboBox),
      m_caseSensitive(new QCheckBox(QStringLiteral("区分大小写(&C)"))),
      m_wholeCell(new QCheckBox(QStringLiteral("整个单元格匹配(&W)"))), m_status(new QLabel)
{
    setWindowTitle(QStringLiteral("查找"));
    setObjectName(QStringLiteral("GridFindDialog"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_column->setObjectName(QStringLiteral("findColumn"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容(&N)："), m_text);
    form->addRow(QStringLiteral("查找范围(&R)："), m_column);
    auto* options = new QHBoxLayout;
    options->addWidget(m_caseSensitive);
    options->addWidget(m_wholeCell);
    options->addStretch();
    form->addRow(QString(), options);

    auto* buttons = new QDialogButtonBox;
    QPushButton* next = buttons->addButton(QStringLiteral("查找下一个(&F)"), QDialogButtonBox::ActionRole);
    QPushButton* previous = buttons->addButton(QStringLiteral("查找上一个(&P)"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &GridFindDialog::findNext);
    connect(previous, &QPushButton::clicked, this, &GridFindDialog::findPrevious);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Editing the text clears a stale "not found" message.
    connect(m_text, &QLineEdit::textChanged, m_status, &QLabel::clear);

    QPalette warning = m_status->palette();
    warning.setColor(QPalette::WindowText, Qt::darkRed);
    m_status->setPalette(warning);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    reload();
}

void GridFindDialog::reload()
{
    // The chosen field is remembered so the rebuilt list can select it again.
    const QString field = m_column->currentData().toString();
    m_column->clear();
    // The first entry carries an empty field, meaning all columns.
    m_column->addItem(QStringLiteral("所有列"), QString());
    // Only shown columns are offered, since hidden ones are left out of this list.
    for (int c : m_grid->columnsInShownOrder()) {
        QString title = m_grid->columnTitle(c);
        title.replace(QLatin1Char('|'), QLatin1Char('-'));
        m_column->addItem(title, m_grid->fieldOf(c));
    }
    const int keep = m_column->findData(field);
    // If the remembered column is no longer shown, the choice falls back to all columns.
    m_column->setCurrentIndex(keep < 0 ? 0 : keep);
    m_status->clear();
}

QString GridFindDialog::statusText() const
{
    return m_status->text();
}

bool GridFindDialog::findNext()
{
    return run(true);
}

bool GridFindDialog::findPrevious()
{
    return run(false);
}

bool GridFindDialog::run(bool forward)
{
    FindRequest request;
    request.text = m_text->text();
    request.caseSensitive = m_caseSensitive->isChecked();
    request.wholeCell = m_wholeCell->isChecked();
    const QString field = m_column->currentData().toString();
    // For "所有列", request.columns is left empty.
    if (!field.isEmpty())
        request.columns << m_grid->columnOf(field);
    const bool found = m_grid->find(request, forward);
    // A success clears the message. A failure quotes the searched text.
    m_status->setText(found ? QString() : QStringLiteral("找不到“%1”。").arg(request.text));
    return found;
}

} // namespace qm
