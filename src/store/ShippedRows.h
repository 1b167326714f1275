#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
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
// The reference tables of Report.db (identity-card areas, telephone area
// codes), written once when they are empty.
void shipReferenceRows(Database& db);

// The bytes of a file the program carries among its seeds (":/seed/…").
QByteArray readShippedFile(const QString& resourcePath);

// The note and statement templates of the template database (ReportInfo):
// class "A" delivery notes, "B" statements.
struct ShippedReportTemplate {
    int id;
    QString className;
    QString name;
    bool isDefault;
    QString memo;
    QString resource;
};
const QList<ShippedReportTemplate>& shippedReportTemplates();

// The list templates of the main database (tReportInfo), by code.
struct ShippedListTemplate {
    QString code;
    QString name;
    QString resource;
};
const QList<ShippedListTemplate>& shippedListTemplates();

// Shipping steps of later schema versions; each runs once per database.
void shipReportTemplates(Database& db, const QDateTime& when);
// The shipped list templates of these codes that the database does not hold yet.
void shipListTemplates(Database& db, const QDateTime& when, const QStringList& codes);

} // namespace qm
