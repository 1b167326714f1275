#pragma once

#include "report/PropertyTable.h"

#include <QJsonObject>
#include <QVariant>

namespace qm::report {

// Something a template is made of (the template itself, a page, a band, an
// object). Its properties are described by a table, so callers read and change
// them by name, the file format writes them, and the designer lists them, all
// from one description. Keys of a file that this version does not know are
// kept here and written back, so a template passed through an older program
// loses nothing.
class ReportElement {
public:
    virtual ~ReportElement() = default;

    virtual const PropertyTable& properties() const = 0;

    // The property's value, or an invalid QVariant when the element has no such property.
    QVariant get(const QString& name) const;
    // Converts and stores the value; false when there is no such property or
    // the value does not convert (the element is then unchanged).
    bool set(const QString& name, const QVariant& value);
    QVariant property(const QString& name) const { return get(name); }

    const QJsonObject& unknownKeys() const { return m_unknownKeys; }
    void setUnknownKeys(const QJsonObject& keys) { m_unknownKeys = keys; }

protected:
    ReportElement() = default;
    ReportElement(const ReportElement&) = default;
    ReportElement& operator=(const ReportElement&) = default;

private:
    QJsonObject m_unknownKeys;
};

} // namespace qm::report
