/*
 * Reads and writes the remembered login in the "LogParam" group of an INI file through QSettings.
 */
#include "security/RememberedLogin.h"

#include <QFile>
#include <QSettings>

namespace qm {

namespace {
const QString kGroup = QStringLiteral("LogParam");
}

RememberedLogin RememberedLogin::read(const QString& iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    RememberedLogin r;
    r.userCode = ini.value(QStringLiteral("UserCode")).toString();
    r.keepPassword = ini.value(QStringLiteral("KeepPassword"), false).toBool();
    r.token = ini.value(QStringLiteral("UserPassWord")).toString().trimmed();
    return r;
}

void RememberedLogin::write(const QString& iniPath) const
{
    {
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.beginGroup(kGroup);
        ini.setValue(QStringLiteral("UserCode"), userCode);
        ini.setValue(QStringLiteral("KeepPassword"), keepPassword ? QStringLiteral("1") : QStringLiteral("0"));
        // The token is written only while the box is ticked; unticked, the key is stored blank.
        ini.setValue(QStringLiteral("UserPassWord"), keepPassword ? token : QString());
        ini.endGroup();
        ini.sync();
    }
    // This runs after the inner scope has ended the QSettings, so the file has been written before
    // its permissions are narrowed to the owner.
    QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace qm
