#include "report/SimpleEvalContext.h"

#include "report/Aggregate.h"
#include "report/ChineseConverter.h"
#include "report/ReportValue.h"
#include "report/ReportVariables.h"

namespace qm::report {

void SimpleEvalContext::setDataset(const QString& name, const QList<QVariantMap>& rows)
{
    m_datasets.insert(name.toCaseFolded(), {rows, 0});
}

bool SimpleEvalContext::setCurrentRow(const QString& dataset, int row)
{
    auto it = m_datasets.find(dataset.toCaseFolded());
    if (it == m_datasets.end() || row < 0 || row >= it->rows.size())
        return false;
    it->current = row;
    return true;
}

const SimpleEvalContext::Dataset* SimpleEvalContext::find(const QString& name) const
{
    const auto it = m_datasets.constFind(name.toCaseFolded());
    return it == m_datasets.cend() ? nullptr : &*it;
}

QVariant SimpleEvalContext::valueOf(const QVariantMap& row, const QString& field)
{
    const auto exact = row.constFind(field);
    if (exact != row.cend())
        return *exact;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return *it;
    return {};
}

QVariant SimpleEvalContext::field(const QString& dataset, const QString& fieldName) const
{
    const Dataset* d = find(dataset);
    if (!d || d->current >= d->rows.size())
        return {};
    return valueOf(d->rows[d->current], fieldName);
}

QVariant SimpleEvalContext::variable(const QString& name) const
{
    return m_variables ? m_variables->value(name) : QVariant();
}

QVariant SimpleEvalContext::aggregate(AggregateKind kind, const QString& dataset, const QString& fieldName) const
{
    const Dataset* d = find(dataset);
    if (!d)
        return {};
    Aggregate values;
    for (const QVariantMap& row : d->rows)
        values.add(valueOf(row, fieldName));
    return values.result(kind);
}

const ChineseConverter& SimpleEvalContext::chineseConverter() const
{
    return converter ? *converter : ChineseConverter::unchanged();
}

} // namespace qm::report
