/*
 * Base model that owns the column design. It holds a list of GridColumn, the kinds a subclass
 * resolved from its data, and a per-row colour cache filled lazily from the colorizer. data()
 * formats the subclass's rawValue with the column's kind and display mask, and headerData answers
 * title, field and kind roles. The per-field setters find the column case-insensitively and signal
 * changes for that column only. setColumns resets the whole model and runs the subclass hook
 * columnsSet inside that reset.
 */
#include "widgets/GridTableModel.h"

#include <QBrush>
#include <QSqlField>

namespace qm {

GridTableModel::GridTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridTableModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    // Clears the resolved kinds and the colour cache as well. columnsSet then lets a subclass
    // remap its data before endResetModel, so views never read a half-updated state.
    replaceColumns(columns);
    columnsSet();
    endResetModel();
    // Emitted after the reset has ended, so listeners see the new columns in place.
    Q_EMIT columnsDesigned();
}

void GridTableModel::replaceColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    m_resolvedKinds.clear();
    m_colorCache.clear();
}

int GridTableModel::columnOf(const QString& field) const
{
    // On duplicate field names, the first column wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridTableModel::setColumnTitle(const QString& field, const QString& title)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    m_columns[c].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

void GridTableModel::setDisplayMask(const QString& field, const QString& mask)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    m_columns[c].displayMask = mask;
    columnChanged(c);
}

void GridTableModel::setFooterMask(const QString& field, const QString& mask)
{
    const int c = columnOf(field);
    // No signal is sent, since neither data() nor headerData() reads the footer mask.
    if (c >= 0)
        m_columns[c].footerMask = mask;
}

void GridTableModel::setColumnKind(const QString& field, ColumnKind kind)
{
    const int c = columnOf(field);
    if (c < 0)
        return;
    m_columns[c].kind = kind;
    columnChanged(c);
}

ColumnKind GridTableModel::kindOf(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return ColumnKind::Auto;
    const ColumnKind declared = m_columns.at(column).kind;
    // A declared kind other than Auto wins. For Auto, the resolved kind is used, or Auto when the
    // subclass has not resolved that many columns.
    if (declared != ColumnKind::Auto || column >= m_resolvedKinds.size())
        return declared;
    return m_resolvedKinds.at(column);
}

void GridTableModel::setRowColorizer(RowColorizer colorizer)
{
    m_colorizer = std::move(colorizer);
    // Cached colours came from the old colorizer, so they are dropped. Every cell is then
    // repainted for the background and foreground roles only.
    m_colorCache.clear();
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::BackgroundRole, Qt::ForegroundRole});
}

QSqlRecord GridTableModel::record(int row) const
{
    QSqlRecord r;
    // The base record holds one field per shown column, named by its field and valued by rawValue.
    for (int c = 0; c < columnCount(); ++c) {
        QSqlField f(column(c).field);
        f.setValue(rawValue(row, c));
        r.append(f);
    }
    return r;
}

QVariant GridTableModel::rowValue(int row, const QString& field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // The base version goes through record(), so only fields of columns are found.
    const QSqlRecord r = record(row);
    const int i = r.indexOf(field);
    return i < 0 ? QVariant() : r.value(i);
}

void GridTableModel::fetchAll()
{
    // Each fetchMore loads whatever the subclass reads at a time. The loop ends when the subclass
    // reports nothing more to come.
    while (canFetchMore({}))
        fetchMore({});
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool GridTableModel::setFilters(const QList<GridFilter>& filters, QString* error)
{
    // The base cannot filter: clearing with an empty list succeeds, and any condition fails with a
    // message.
    if (filters.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("此表格不能过滤。");
    return false;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return FormatCellValue(rawValue(index.row(), c), kindOf(c), m_columns.at(c).displayMask);
    case Qt::EditRole:
    case GridRole::RawValue:
        return rawValue(index.row(), c);
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = m_columns.at(c).alignment;
        // An alignment of 0 on the column falls back to the default for its kind.
        return int(a ? a : DefaultAlignment(kindOf(c)));
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const auto colors = colorsOf(index.row());
        if (!colors)
            return {};
        const QColor& color = role == Qt::BackgroundRole ? colors->background : colors->text;
        // An invalid colour returns a null variant, so the view keeps its own palette for that
        // role.
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Rows are numbered from 1.
        if (role == Qt::DisplayRole)
            return section + 1;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).shownTitle();
    case GridRole::Field:
        return m_columns.at(section).field;
    case GridRole::Kind:
        return int(kindOf(section));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable, views cannot start editing cells.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void GridTableModel::setResolvedKinds(const QList<ColumnKind>& kinds)
{
    m_resolvedKinds = kinds;
}

void GridTableModel::forgetRowColors()
{
    m_colorCache.clear();
}

void GridTableModel::columnChanged(int column)
{
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    // Only that column's cells are signalled. An empty model is skipped because index(-1, column)
    // would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

std::optional<RowColors> GridTableModel::colorsOf(int row) const
{
    if (!m_colorizer)
        return std::nullopt;
    // The cache is keyed by row number, and subclasses call forgetRowColors when their rows
    // change. It also stores "no colours", so the colorizer is asked once per row.
    auto it = m_colorCache.constFind(row);
    if (it != m_colorCache.constEnd())
        return *it;
    // The cache is mutable, which lets this const path fill it.
    const auto colors = m_colorizer(record(row));
    m_colorCache.insert(row, colors);
    return colors;
}

} // namespace qm
