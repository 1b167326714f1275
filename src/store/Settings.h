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
class Settings {
public:
    explicit Settings(Database& db) : m_db(db) {}

    // The stored text, or "" when the row is missing.
    QString text(int id) const;
    std::optional<QString> find(int id) const;
    // Every row, read at once.
    QMap<int, QString> all() const;

    // Stores one value; false (and nothing changed) when the row is missing.
    bool set(int id, const QString& value);
    // Stores several values together: all of them or none.
    void setMany(const QList<QPair<int, QString>>& values);

private:
    Database& m_db;
};

} // namespace qm
