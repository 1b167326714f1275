#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

namespace qm {

class Database;

// The numbered options of DataBaseInfo. The rows are shipped with the
// database: the program changes values but never adds or removes a row.
// Values are checked against SettingDefinitions both ways: a value outside
// an option's form or range is refused when written, and one found stored
// reads as the option's default, with one line in the system log.
class Settings {
public:
    explicit Settings(Database& db) : m_db(db) {}

    // The value, or "" when the row is missing.
    QString text(int id) const;
    std::optional<QString> find(int id) const;
    // Every row, read at once.
    QMap<int, QString> all() const;

    // Stores one value; false (and nothing changed) when the row is missing.
    // Throws ConversionError, naming the option, for a value it cannot take.
    bool set(int id, const QString& value);
    // Stores several values together: all of them or none.
    void setMany(const QList<QPair<int, QString>>& values);

private:
    QString checked(int id, const QString& stored) const;
    void logFallback(int id, const QString& stored) const;

    Database& m_db;
};

} // namespace qm
