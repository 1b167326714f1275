#include "report/ReportElement.h"

namespace qm::report {

QVariant ReportElement::get(const QString& name) const
{
    const PropertySpec* spec = properties().find(name);
    return spec ? spec->read(*this) : QVariant();
}

bool ReportElement::set(const QString& name, const QVariant& value)
{
    const PropertySpec* spec = properties().find(name);
    return spec && spec->write(*this, value);
}

} // namespace qm::report
