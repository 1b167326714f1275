/*
 * PickerListModel shows a lazily read SQL list whose tick column is drawn as a check box from
 * PickerTicks, keyed by each row's "code". A click on a box only emits tickClicked; the window
 * then calls setTicked, tickAll or tickedRecords. PickerKeys, an event filter owned by the window,
 * lets the search box steer the grid's current row and turns Enter or space into the choose
 * callback. It can also turn wheel turns anywhere on the window into one-row moves.
 */
#include "masterdata/ui/PickerGrid.h"

#include "widgets/DataGrid.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace qm {

PickerListModel::PickerListModel(Database& db, const QString& tickField, QObject* parent)
    : LazySqlModel(db, parent), m_tickField(tickField)
{
}

bool PickerListModel::isTickColumn(int column) const
{
    // The field compare ignores case, so a column named "choice" matches the tick field "Choice".
    return column >= 0 && column < columns().size()
        && columns().at(column).field.compare(m_tickField, Qt::CaseInsensitive) == 0;
}

bool PickerListModel::isTicked(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    // PickerTicks gets both the row's code and the row's stored value of the tick field.
    return m_ticks.isTicked(rowValue(row, QStringLiteral("code")).toString(), rowValue(row, m_tickField));
}

void PickerListModel::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= rowCount())
        return;
    m_ticks.setTicked(rowValue(row, QStringLiteral("code")).toString(), ticked);
    const int column = columnOf(m_tickField);
    // Only the one tick cell is reported as changed.
    if (column >= 0)
        Q_EMIT dataChanged(index(row, column), index(row, column));
}

void PickerListModel::tickAll()
{
    // fetchAll runs first so rows not yet read are ticked too; a single dataChanged then covers
    // the whole column.
    fetchAll();
    for (int row = 0; row < rowCount(); ++row)
        m_ticks.setTicked(rowValue(row, QStringLiteral("code")).toString(), true);
    const int column = columnOf(m_tickField);
    if (column >= 0 && rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

QList<QSqlRecord> PickerListModel::tickedRecords()
{
    fetchAll();
    QList<QSqlRecord> result;
    for (int row = 0; row < rowCount(); ++row)
        if (isTicked(row))
            result << record(row);
    return result;
}

QVariant PickerListModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && isTickColumn(index.column()) && index.row() < rowCount()) {
        switch (role) {
        // The display role is empty so the raw value is not drawn beside the box. The edit and raw
        // roles give -1 when ticked and 0 when not.
        case Qt::DisplayRole:
            return {};
        case Qt::CheckStateRole:
            return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
        case Qt::EditRole:
        case GridRole::RawValue:
            return isTicked(index.row()) ? -1 : 0;
        default:
            break;
        }
    }
    return LazySqlModel::data(index, role);
}

Qt::ItemFlags PickerListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = LazySqlModel::flags(index);
    if (index.isValid() && isTickColumn(index.column()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool PickerListModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    // The value is ignored and nothing is ticked here; the row is only reported.
    if (role != Qt::CheckStateRole || !index.isValid() || !isTickColumn(index.column()))
        return false;
    Q_EMIT tickClicked(index.row());
    return true;
}

// ---------------------------------------------------------------- keys

PickerKeys::PickerKeys(QWidget* window, QLineEdit* box, DataGrid* grid, std::function<void()> choose,
                       bool wheelMovesRow)
    : QObject(window), m_box(box), m_grid(grid), m_choose(std::move(choose))
{
    // The box and the grid are always watched. Wheel watching covers the window, each child it has
    // now, and their scroll viewports, where the wheel events of scroll areas arrive.
    box->installEventFilter(this);
    grid->installEventFilter(this);
    if (wheelMovesRow) {
        watchWheel(window);
        for (QWidget* child : window->findChildren<QWidget*>())
            watchWheel(child);
    }
}

void PickerKeys::alsoChooseFrom(QWidget* widget)
{
    m_chooseFrom << widget;
    widget->installEventFilter(this);
}

void PickerKeys::watchWheel(QWidget* widget)
{
    widget->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->installEventFilter(this);
}

void PickerKeys::moveRow(int delta)
{
    // With no current row, the first row is chosen whatever the delta. For example, with 20 rows,
    // current row 15 and PageDown, 25 is clamped to 19.
    const int rows = m_grid->model() ? m_grid->model()->rowCount() : 0;
    if (rows == 0)
        return;
    const int current = m_grid->currentRow();
    m_grid->setCurrentRow(qBound(0, current < 0 ? 0 : current + delta, rows - 1));
}

bool PickerKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Wheel events are always consumed, so watched widgets do not scroll on their own; turning the
    // wheel away (dy > 0) moves one row up.
    if (event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (dy != 0)
            moveRow(dy > 0 ? -1 : 1);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A key with any modifier other than the keypad one passes through to the widget.
    if (key->modifiers() & ~(Qt::KeypadModifier))
        return false;
    const bool choose = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    if (watched == m_box) {
        switch (key->key()) {
        case Qt::Key_Up:
            moveRow(-1);
            return true;
        case Qt::Key_Down:
            moveRow(1);
            return true;
        case Qt::Key_PageUp:
            moveRow(-10);
            return true;
        case Qt::Key_PageDown:
            moveRow(10);
            return true;
        default:
            break;
        }
    }
    // Enter, Return or space choose from the box or an added control; in the grid only space does,
    // so Enter there passes through.
    if (choose && (watched == m_box || m_chooseFrom.contains(watched)
                   || (watched == m_grid && key->key() == Qt::Key_Space))) {
        m_choose();
        return true;
    }
    return false;
}

} // namespace qm
