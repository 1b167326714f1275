/*
 * Holds lookup rows as plain variant lists under named fields, plus a proxy that filters and
 * orders them by the text typed into the box. The proxy ranks each source row: 0 when some match
 * column starts with the text, 1 when one only contains it, 2 when none; rows ranked 2 are dropped
 * and the rest sorted by rank, then by source order. Changing the text or match columns
 * invalidates the proxy so filter and order are both recomputed.
 */
#include "widgets/LookupModel.h"

#include <QSqlField>

namespace qm {

LookupModel::LookupModel(QObject* parent) : QAbstractTableModel(parent) {}

void LookupModel::setRows(const QStringList& fields, const QList<QVariantList>& rows)
{
    // A full reset, so views and the proxy drop all old indexes.
    beginResetModel();
    m_fields = fields;
    m_rows = rows;
    endResetModel();
}

void LookupModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    // Titles change only headers, so a header signal over every column is enough; with no fields
    // there is no range to report.
    if (!m_fields.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_fields.size()) - 1);
}

int LookupModel::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QSqlRecord LookupModel::record(int row) const
{
    QSqlRecord result;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QVariant v = value(row, i);
        // Each field takes its type from the value, so an invalid cell gives a field of invalid
        // type.
        QSqlField field(m_fields.at(i), v.metaType());
        field.setValue(v);
        result.append(field);
    }
    return result;
}

QVariant LookupModel::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0)
        return {};
    const QVariantList& r = m_rows.at(row);
    // Rows shorter than the field list read as invalid for the missing cells.
    return field < r.size() ? r.at(field) : QVariant();
}

int LookupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LookupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant LookupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant LookupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_fields.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString title = section < m_titles.size() ? m_titles.at(section) : QString();
    return title.isEmpty() ? m_fields.at(section) : title;
}

LookupFilter::LookupFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    sort(0);
}

void LookupFilter::setText(const QString& text)
{
    // Unchanged text skips invalidate, which would rerank every row.
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

void LookupFilter::setMatchColumns(const QList<int>& columns)
{
    m_matchColumns = columns;
    invalidate();
}

int LookupFilter::rank(int sourceRow) const
{
    if (m_text.isEmpty())
        return 0;
    const QAbstractItemModel* source = sourceModel();
    QList<int> columns = m_matchColumns;
    if (columns.isEmpty())
        for (int c = 0; c < source->columnCount(); ++c)
            columns << c;
    int best = 2;
    for (int c : columns) {
        const QString cell = source->index(sourceRow, c).data().toString();
        if (cell.startsWith(m_text, Qt::CaseInsensitive))
            return 0;
        if (cell.contains(m_text, Qt::CaseInsensitive))
            best = 1;
    }
    return best;
}

bool LookupFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return rank(sourceRow) < 2;
}

bool LookupFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int a = rank(left.row());
    const int b = rank(right.row());
    // Equal ranks keep source order; e.g. with text "ab", rows "xab" (row 0, rank 1) and "abc"
    // (row 1, rank 0) list as "abc" then "xab".
    return a != b ? a < b : left.row() < right.row();
}

} // namespace qm
