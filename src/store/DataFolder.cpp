#include "store/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm {

DataFolder::DataFolder(const QString& root)
    : m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{
}

DataFolder DataFolder::resolve(const QString& explicitDir)
{
    if (!explicitDir.isEmpty())
        return DataFolder(explicitDir);
    const QString home = qEnvironmentVariable("QUILLMARK_HOME");
    if (!home.isEmpty())
        return DataFolder(home);
    return DataFolder(defaultRoot());
}

QString DataFolder::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/quillmark");
}

QString DataFolder::file(const QString& name) const
{
    return m_root + QLatin1Char('/') + name;
}

bool DataFolder::exists() const
{
    return QFileInfo(m_root).isDir();
}

bool DataFolder::ensureExists() const
{
    QDir dir;
    return dir.mkpath(m_root) && dir.mkpath(configFolder());
}

} // namespace qm
