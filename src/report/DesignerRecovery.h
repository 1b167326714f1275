#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace qm::report {

class ReportTemplate;

// The designer's safety copy: the template as it stands, written to a file
// the caller names, with the key of the template it belongs to. A crash (of a
// preview, of the program) leaves the file behind; the next designer opened
// on the same template finds it and offers the work back.
class DesignerRecovery {
public:
    DesignerRecovery(const QString& path, const QString& key) : m_path(path), m_key(key) {}

    bool isEnabled() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    // Replaces the file in one step, so a crash while writing leaves the last good copy.
    bool write(const ReportTemplate& report) const;
    // The saved template when the file exists and belongs to this key; nullptr otherwise.
    std::unique_ptr<ReportTemplate> read(QDateTime* savedAt = nullptr) const;
    void remove() const;

private:
    QString m_path;
    QString m_key;
};

} // namespace qm::report
