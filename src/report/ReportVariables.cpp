#include "report/ReportVariables.h"

namespace qm::report {

void ReportVariables::set(const QString& name, const QVariant& value)
{
    Entry& entry = entries_[name.toCaseFolded()];
    if (entry.name.isEmpty())
        entry.name = name;
    entry.value = value;
}

QVariant ReportVariables::value(const QString& name) const
{
    const auto it = entries_.constFind(name.toCaseFolded());
    return it == entries_.cend() ? QVariant() : it->value;
}

bool ReportVariables::contains(const QString& name) const
{
    return entries_.contains(name.toCaseFolded());
}

QStringList ReportVariables::names() const
{
    QStringList result;
    for (const Entry& entry : entries_)
        result.append(entry.name);
    result.sort();
    return result;
}

void ReportVariables::clear()
{
    entries_.clear();
}

} // namespace qm::report
