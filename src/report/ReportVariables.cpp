#include "report/ReportVariables.h"

namespace qm::report {

void ReportVariables::set(const QString& name, const QVariant& value)
{
    Entry& entry = m_entries[name.toCaseFolded()];
    if (entry.name.isEmpty())
        entry.name = name;
    entry.value = value;
}

QVariant ReportVariables::value(const QString& name) const
{
    const auto it = m_entries.constFind(name.toCaseFolded());
    return it == m_entries.cend() ? QVariant() : it->value;
}

bool ReportVariables::contains(const QString& name) const
{
    return m_entries.contains(name.toCaseFolded());
}

QStringList ReportVariables::names() const
{
    QStringList result;
    for (const Entry& entry : m_entries)
        result.append(entry.name);
    result.sort();
    return result;
}

void ReportVariables::clear()
{
    m_entries.clear();
}

} // namespace qm::report
