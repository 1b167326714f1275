#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm::report {

// The named report variables of one engine ("公司名称", "上次欠款", …). A value
// stays until it is set again, across templates and jobs; a null value (or a
// name never set) prints nothing. Names compare without case, as template
// authors type them.
class ReportVariables {
public:
    void set(const QString& name, const QVariant& value);
    QVariant value(const QString& name) const;
    bool contains(const QString& name) const;
    QStringList names() const; // as first set, sorted
    void clear();

private:
    struct Entry {
        QString name;
        QVariant value;
    };
    QHash<QString, Entry> m_entries; // keyed by the case-folded name
};

} // namespace qm::report
