#include "report/SimpleEvalContext.h"

#include "report/Aggregate.h"
#include "report/ChineseConverter.h"
#include "report/ReportValue.h"
#include "report/ReportVariables.h"

namespace qm::report {

void SimpleEvalContext::setDataset(const QString& name, const QList<QVariantMap>& rows)
{
    datasets_.insert(name.toCaseFolded(), {rows, 0});
}

bool SimpleEvalContext::setCurrentRow(const QString& dataset, int row)
{
    auto it = datasets_.find(dataset.toCaseFolded());
    if (it == datasets_.end() || row < 0 || row >= it->rows.size())
        return false;
    it->current = row;
    return true;
}

const SimpleEvalContext::Dataset* SimpleEvalContext::find(const QString& name) const
{
    const auto it = datasets_.constFind(name.toCaseFolded());
    return it == datasets_.cend() ? nullptr : &*it;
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
    return variables_ ? variables_->value(name) : QVariant();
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
