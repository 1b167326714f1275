#include "app/TemplateDatabaseSetup.h"

#include "store/Database.h"
#include "store/DataStore.h"
#include "store/DbError.h"

#include <QDir>
#include <QFileInfo>

namespace qm {

void EnsureTemplateDatabase(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        if (!QDir(path).removeRecursively())
            throw DbError(QStringLiteral("无法删除文件夹“%1”").arg(path));
    } else if (info.exists()) {
        return;
    }
    DataStore::openTemplateDatabase(path);
}

} // namespace qm
