/*
 * Lets the user add one filter condition to a grid. The field list comes from the given fields or
 * all columns. The operator list depends on the chosen column's kind, and a line shows the
 * conditions already in force. apply() either replaces those conditions or appends to them and
 * hands the list to DataGrid::applyFilters. A refusal or DbError is shown in red and the dialog
 * stays open.
 */
#include "widgets/GridFilterDialog.h"

#include "store/DbError.h"
#include "widgets/DataGrid.h"
#include "grid/GridFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Each '|' in the title becomes '-', so "A|B" is listed as "A-B".
QString shownTitle(const DataGrid* grid, int column)
{
    QString title = grid->columnTitle(column);
    title.replace(QLatin1Char('|'), QLatin1Char('-'));
    return title;
}

} // namespace

GridFilterDialog::GridFilterDialog(DataGrid* grid, const QStringList& fields)
    : QDialog(grid), m_grid(grid), m_field(new QComboBox), m_op(new QComboBox), m_value(new QLineEdit),
      m_keep(new QCheckBox(QStringLiteral("在当前结果中过滤(&A)"))), m_current(new QLabel), m_error(new QLabel)
{
    setWindowTitle(QStringLiteral("过滤"));
    setObjectName(QStringLiteral("GridFilterDialog"));
    m_field->setObjectName(QStringLiteral("filterField"));
    m_op->setObjectName(QStringLiteral("filterOperator"));
    m_value->setObjectName(QStringLiteral("filterValue"));

    // With no fields given, every column is offered in shown order, hidden ones included. Each
    // item's data is the field name.
    if (fields.isEmpty()) {
        for (int c : grid->columnsInShownOrder(true))
            m_field->addItem(shownTitle(grid, c), grid->fieldOf(c));
    } else {
        for (const QString& f : fields) {
            const int c = grid->columnOf(f);
            // A field the grid has no column for is listed under its raw name.
            m_field->addItem(c >= 0 ? shownTitle(grid, c) : f, f);
        }
    }
    // Start on the column the user is looking at.
    const int here = m_field->findData(grid->fieldOf(grid->currentIndex().column()));
    if (here >= 0)
        m_field->setCurrentIndex(here);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("字段(&F)："), m_field);
    form->addRow(QStringLiteral("条件(&O)："), m_op);
    form->addRow(QStringLiteral("值(&V)："), m_value);
    form->addRow(QString(), m_keep);

    m_current->setWordWrap(true);
    QPalette warning = m_error->palette();
    warning.setColor(QPalette::WindowText, Qt::darkRed);
    m_error->setPalette(warning);
    m_error->setWordWrap(true);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton* clear = buttons->addButton(QStringLiteral("取消过滤"), QDialogButtonBox::ResetRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &GridFilterDialog::apply);
    connect(clear, &QPushButton::clicked, this, &GridFilterDialog::clearAll);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_field, &QComboBox::currentIndexChanged, this, &GridFilterDialog::fillOperators);
    // The value box is enabled only for operators that take a value.
    connect(m_op, &QComboBox::currentIndexChanged, this, [this] {
        const auto op = FilterOp(m_op->currentData().toInt());
        m_value->setEnabled(FilterOpNeedsValue(op));
    });
    // Editing the value clears the previous error.
    connect(m_value, &QLineEdit::textChanged, m_error, &QLabel::clear);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_current);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    setMinimumWidth(380);

    // The first fill adds the first item, which fires currentIndexChanged and sets the value box's
    // enabled state.
    fillOperators();
    showCurrent();
    // Keeping the existing conditions makes sense only when some are in force. The box starts
    // unchecked either way.
    m_keep->setEnabled(!grid->filters().isEmpty());
    m_value->setFocus();
}

QString GridFilterDialog::errorText() const
{
    return m_error->text();
}

void GridFilterDialog::fillOperators()
{
    // A field with no column is treated as text.
    const int c = m_grid->columnOf(m_field->currentData().toString());
    const auto kind = c >= 0 ? m_grid->gridModel()->kindOf(c) : ColumnKind::Text;
    const auto current = m_op->currentData();
    m_op->clear();
    for (FilterOp op : FilterOpsFor(kind))
        m_op->addItem(FilterOpCaption(op), int(op));
    // The previous operator is kept when the new column's kind offers it, as when switching
    // between two columns of the same kind. Otherwise the first operator is chosen.
    const int keep = m_op->findData(current);
    m_op->setCurrentIndex(keep < 0 ? 0 : keep);
}

void GridFilterDialog::showCurrent()
{
    QStringList parts;
    for (const GridFilter& f : m_grid->filters()) {
        const int c = m_grid->columnOf(f.field);
        const QString name = c >= 0 ? shownTitle(m_grid, c) : f.field;
        // Conditions whose operator takes no value are shown without the quoted value.
        parts << (FilterOpNeedsValue(f.op) ? QStringLiteral("%1 %2 “%3”").arg(name, FilterOpCaption(f.op), f.value)
                                           : QStringLiteral("%1 %2").arg(name, FilterOpCaption(f.op)));
    }
    // Parts are joined with the full-width semicolon, and the label is hidden when no condition is
    // in force.
    m_current->setText(parts.isEmpty() ? QString() : QStringLiteral("当前过滤：") + parts.join(QStringLiteral("；")));
    m_current->setVisible(!parts.isEmpty());
}

bool GridFilterDialog::apply()
{
    GridFilter filter;
    filter.field = m_field->currentData().toString();
    filter.op = FilterOp(m_op->currentData().toInt());
    // Text typed in a disabled value box is dropped for operators without a value.
    filter.value = FilterOpNeedsValue(filter.op) ? m_value->text() : QString();
    // When checked, the new condition is appended to those in force. Otherwise it replaces them
    // all.
    QList<GridFilter> all = m_keep->isChecked() ? m_grid->filters() : QList<GridFilter>();
    all << filter;
    QString error;
    bool ok = false;
    try {
        ok = m_grid->applyFilters(all, &error);
    } catch (const DbError& e) {
        error = e.message();
    }
    // A refused value and a DbError end the same way. The message is shown, focus returns to the
    // value, and the dialog stays open.
    if (!ok) {
        m_error->setText(error);
        m_value->setFocus();
        return false;
    }
    accept();
    return true;
}

void GridFilterDialog::clearAll()
{
    try {
        // An empty list removes every condition. A DbError keeps the dialog open with the message
        // shown.
        m_grid->applyFilters({});
    } catch (const DbError& e) {
        m_error->setText(e.message());
        return;
    }
    accept();
}

} // namespace qm
