#include "notes/NoteLineModel.h"

#include "core/NumberFormat.h"
#include "notes/NoteDraft.h"

namespace qm {

NoteLineModel::NoteLineModel(NoteDraft& draft, QObject* parent) : QAbstractTableModel(parent), m_draft(draft) {}

void NoteLineModel::setReadOnlyColumns(const QStringList& columns)
{
    m_readOnly.clear();
    for (const QString& c : columns)
        m_readOnly.insert(c.toLower());
}

void NoteLineModel::setTitle(const QString& column, const QString& title)
{
    m_titles.insert(column.toLower(), title);
    const int c = columnOf(column);
    if (c >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

QString NoteLineModel::columnName(int column) const
{
    return LineGridColumns().value(column);
}

int NoteLineModel::columnOf(const QString& name) const
{
    const QStringList& columns = LineGridColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void NoteLineModel::reload()
{
    beginResetModel();
    endResetModel();
}

void NoteLineModel::repaint()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int NoteLineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_draft.lineCount();
}

int NoteLineModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(LineGridColumns().size());
}

QVariant NoteLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_draft.lineCount())
        return {};
    const NoteLine& line = m_draft.lines().at(size_t(index.row()));
    const QString column = columnName(index.column());
    const QVariant value = line.value(column);
    switch (role) {
    case Qt::DisplayRole:
        if (line.isNumeric(column) && !value.isNull()) {
            const QString mask = m_draft.settings().displayFormat(column);
            return mask.isEmpty() ? QString::number(value.toDouble(), 'g', 15) : FormatNumber(value.toDouble(), mask);
        }
        return value.toString();
    case Qt::EditRole:
        if (line.isNumeric(column) && !value.isNull())
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    case Qt::TextAlignmentRole:
        return line.isNumeric(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool NoteLineModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The grid edits the current line only; an unchanged value fires nothing.
    if (data(index, Qt::EditRole).toString() == value.toString())
        return false;
    if (m_store)
        m_store(columnName(index.column()), value);
    return true;
}

Qt::ItemFlags NoteLineModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_draft.isEditing() && !m_readOnly.contains(columnName(index.column()).toLower()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant NoteLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString column = columnName(section);
    return m_titles.value(column.toLower(), column);
}

} // namespace qm
