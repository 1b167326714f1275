/*
 * Keeps a crash copy of the template in a single JSON file. write wraps the template's own JSON
 * with a format tag, the owner's key and a timestamp. read accepts the file only when both the tag
 * and the key match. An empty path makes all three calls do nothing, with write and read reporting
 * failure.
 */
#include "report/DesignerRecovery.h"

#include "report/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace qm::report {

namespace {
constexpr auto FormatName = "quillmark-report-recovery";
}

bool DesignerRecovery::write(const ReportTemplate& report) const
{
    if (m_path.isEmpty())
        return false;
    // Creates the folder first, so writing into a new location can succeed.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QJsonObject root;
    root.insert(QStringLiteral("format"), QString::fromLatin1(FormatName));
    root.insert(QStringLiteral("key"), m_key);
    root.insert(QStringLiteral("savedAt"), QDateTime::currentDateTime().toString(Qt::ISODate));
    // Nests the template as an object parsed back from its own save output, so the whole file is
    // one JSON document.
    root.insert(QStringLiteral("template"), QJsonDocument::fromJson(report.save()).object());
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return file.commit();
}

std::unique_ptr<ReportTemplate> DesignerRecovery::read(QDateTime* savedAt) const
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // A file with another format tag or another template's key is ignored and left in place.
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName)
        || root.value(QStringLiteral("key")).toString() != m_key)
        return nullptr;
    if (savedAt)
        *savedAt = QDateTime::fromString(root.value(QStringLiteral("savedAt")).toString(), Qt::ISODate);
    // Serialises the nested template again, so ReportTemplate::load receives the bytes it normally
    // reads.
    return ReportTemplate::load(QJsonDocument(root.value(QStringLiteral("template")).toObject()).toJson());
}

void DesignerRecovery::remove() const
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

} // namespace qm::report
