#pragma once

#include "exchange/SpreadsheetWriter.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace qm {

class Database;

// The rows of one SELECT for an export, read forward only as they are
// written, so no more than one row is held at a time: each row gives the
// values of `fields` (result columns by name, without case; a missing one
// gives nulls), in that order.
class SqlRowSource : public SheetRowSource {
public:
    SqlRowSource(Database& db, QString select, QVariantList params, QStringList fields);

    // Counts the rows with a query of its own; ask before the first next().
    int rowCount() override;
    bool next(QVariantList& values) override;

private:
    Database& m_db;
    QString m_select;
    QVariantList m_params;
    QStringList m_fields;
    std::optional<QSqlQuery> m_query;
    QList<int> m_columns; // result column of each field, -1 when absent
};

} // namespace qm
