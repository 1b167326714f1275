#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

class Database;

// A table of shipped rows read from the program's resources (TAB-separated,
// first line the column names, '#' lines are remarks).
struct ShippedTable {
    QStringList columns;
    QList<QStringList> rows;

    int column(const QString& name) const { return int(columns.indexOf(name)); }
};

ShippedTable readShippedTable(const QString& resourcePath);

// The rows a new main database starts with: settings, numbering rules, field
// words, the administrator, the company row and the pick lists.
void shipMainRows(Database& db, const QDate& today);
// The rows of a new template database: the rights modules.
void shipTemplateRows(Database& db);

} // namespace qm
