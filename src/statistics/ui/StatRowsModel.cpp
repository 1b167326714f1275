#include "statistics/ui/StatRowsModel.h"

#include <QBrush>
#include <QDateTime>
#include <QSqlField>

namespace qm {

namespace {

// Engines differ in the case of the names they return; the columns name
// fields the way the window writes them.
QVariant fieldValue(const QVariantMap& row, const QString& field)
{
    const auto exact = row.constFind(field);
    if (exact != row.constEnd())
        return exact.value();
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

bool isEmptyValue(const QVariant& value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

} // namespace

bool MatchesFilter(const QVariant& value, ColumnKind kind, const GridFilter& filter, QString* error)
{
    if (filter.op == FilterOp::IsEmpty)
        return isEmptyValue(value);
    if (filter.op == FilterOp::IsNotEmpty)
        return !isEmptyValue(value);

    int order = 0; // value compared with the typed text: <0, 0, >0
    const bool numeric = kind == ColumnKind::Number || kind == ColumnKind::Integer || kind == ColumnKind::YesNo;
    const bool dated = kind == ColumnKind::Date || kind == ColumnKind::DateTime;
    if (numeric) {
        bool ok = false;
        const double wanted = filter.value.trimmed().toDouble(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("“%1”不是有效的数字！").arg(filter.value);
            return false;
        }
        const double have = value.toDouble();
        order = have < wanted ? -1 : (have > wanted ? 1 : 0);
    } else if (dated) {
        const QDate wanted = QDate::fromString(filter.value.trimmed().left(10), Qt::ISODate);
        if (!wanted.isValid()) {
            if (error)
                *error = QStringLiteral("“%1”不是有效的日期！").arg(filter.value);
            return false;
        }
        // A date typed without a time means the whole day.
        const QDate have = value.toDate();
        order = have < wanted ? -1 : (have > wanted ? 1 : 0);
    } else {
        order = value.toString().compare(filter.value, Qt::CaseInsensitive);
    }

    const QString text = value.toString();
    switch (filter.op) {
    case FilterOp::Equal:
        return order == 0;
    case FilterOp::NotEqual:
        return order != 0;
    case FilterOp::Contains:
        return text.contains(filter.value, Qt::CaseInsensitive);
    case FilterOp::NotContains:
        return !text.contains(filter.value, Qt::CaseInsensitive);
    case FilterOp::StartsWith:
        return text.startsWith(filter.value, Qt::CaseInsensitive);
    case FilterOp::Greater:
        return order > 0;
    case FilterOp::GreaterOrEqual:
        return order >= 0;
    case FilterOp::Less:
        return order < 0;
    case FilterOp::LessOrEqual:
        return order <= 0;
    case FilterOp::IsEmpty:
    case FilterOp::IsNotEmpty:
        break;
    }
    return false;
}

void StatRowsModel::setRows(QList<QVariantMap> rows)
{
    beginResetModel();
    m_all = std::move(rows);
    forgetRowColors();
    // Kinds of Auto columns follow the values of the first row.
    QList<ColumnKind> kinds;
    for (const GridColumn& c : columns()) {
        QVariant v;
        for (const QVariantMap& r : m_all) {
            v = fieldValue(r, c.field);
            if (!v.isNull())
                break;
        }
        kinds.append(v.isNull() ? ColumnKind::Text : KindOfType(v.metaType()));
    }
    setResolvedKinds(kinds);
    select();
    endResetModel();
}

QList<QVariantMap> StatRowsModel::shownRows() const
{
    QList<QVariantMap> rows;
    rows.reserve(m_shown.size());
    for (int i : m_shown)
        rows.append(m_all.at(i));
    return rows;
}

void StatRowsModel::setSignedColourFields(const QStringList& fields)
{
    m_signedFields.clear();
    for (const QString& f : fields)
        m_signedFields.insert(f.toLower());
}

double StatRowsModel::sum(const QString& field) const
{
    double total = 0;
    for (int i : m_shown)
        total += fieldValue(m_all.at(i), field).toDouble();
    return total;
}

bool StatRowsModel::keeps(const QVariantMap& row, const QList<GridFilter>& filters, QString* error) const
{
    for (const GridFilter& f : filters) {
        const int c = columnOf(f.field);
        const ColumnKind kind = c >= 0 ? kindOf(c) : ColumnKind::Text;
        if (!MatchesFilter(fieldValue(row, f.field), kind, f, error))
            return false;
    }
    return true;
}

bool StatRowsModel::setFilters(const QList<GridFilter>& filters, QString* error)
{
    // A value that does not fit its column is refused before any row goes.
    for (const GridFilter& f : filters) {
        if (!FilterOpNeedsValue(f.op))
            continue;
        QString why;
        const int c = columnOf(f.field);
        MatchesFilter(QVariant(), c >= 0 ? kindOf(c) : ColumnKind::Text, f, &why);
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
    }
    beginResetModel();
    m_filters = filters;
    forgetRowColors();
    select();
    endResetModel();
    return true;
}

void StatRowsModel::select()
{
    m_shown.clear();
    for (int i = 0; i < m_all.size(); ++i)
        if (keeps(m_all.at(i), m_filters, nullptr))
            m_shown.append(i);
}

int StatRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant StatRowsModel::rawValue(int row, int column) const
{
    if (row < 0 || row >= m_shown.size() || column < 0 || column >= columns().size())
        return {};
    return fieldValue(m_all.at(m_shown.at(row)), columns().at(column).field);
}

QSqlRecord StatRowsModel::record(int row) const
{
    QSqlRecord rec;
    if (row < 0 || row >= m_shown.size())
        return rec;
    const QVariantMap& r = m_all.at(m_shown.at(row));
    for (auto it = r.constBegin(); it != r.constEnd(); ++it) {
        QSqlField f(it.key(), it.value().metaType());
        f.setValue(it.value());
        rec.append(f);
    }
    return rec;
}

QVariant StatRowsModel::rowValue(int row, const QString& field) const
{
    if (row < 0 || row >= m_shown.size())
        return {};
    return fieldValue(m_all.at(m_shown.at(row)), field);
}

QVariant StatRowsModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ForegroundRole && index.isValid() && index.column() < columns().size()
        && m_signedFields.contains(columns().at(index.column()).field.toLower())) {
        const double v = rawValue(index.row(), index.column()).toDouble();
        return QBrush(v != 0 ? nonZeroColour() : zeroColour());
    }
    return GridTableModel::data(index, role);
}

} // namespace qm
