#pragma once

#include <QString>

namespace qm {

// The folder that holds one installation's files: the SQLite databases, the
// ini files, the Config folder with the template databases, and backups.
// Chosen by --data-dir, else $QUILLMARK_HOME, else the user's data folder.
class DataFolder {
public:
    explicit DataFolder(const QString& root);

    // explicitDir wins when not empty; then $QUILLMARK_HOME; then the default.
    static DataFolder resolve(const QString& explicitDir = {});
    static QString defaultRoot();

    QString root() const { return m_root; }
    QString file(const QString& name) const;

    QString salesDb() const { return file(QStringLiteral("SalesDB.db")); }
    QString sendDb() const { return file(QStringLiteral("SendDB.db")); }
    QString databaseIni() const { return file(QStringLiteral("Database.ini")); }
    QString appParmIni() const { return file(QStringLiteral("AppParm.ini")); }
    QString configIni() const { return file(QStringLiteral("Config.ini")); }
    QString backupFolder() const { return file(QStringLiteral("Backup")); }
    // Holds the per-company template database and Report.db; ends with '/'.
    QString configFolder() const { return file(QStringLiteral("Config")) + QLatin1Char('/'); }

    bool exists() const;
    // Creates the folder and its Config subfolder; false when that fails.
    bool ensureExists() const;

private:
    QString m_root;
};

} // namespace qm
