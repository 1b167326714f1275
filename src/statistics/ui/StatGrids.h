#pragma once

#include "statistics/StatView.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace qm {

class DataGrid;
class Database;
class GridTableModel;
class SessionSettings;
class StatRowsModel;

// The columns of a statistics grid put into its model, the columns the
// operator may not see (cost, gross profit, cost price) withheld, and the
// firm's number formats.
void SetUpStatGrid(DataGrid& grid, GridTableModel& model, const QList<StatColumn>& columns,
                   const CostVisibility& visibility, const SessionSettings& settings);

// The footer row of a summary over the rows it shows: "合计：", the row
// count and the sums.
void FillSummaryFooter(DataGrid& grid, const StatRowsModel& model, const QList<StatColumn>& columns);

// The footer row of a grid whose sums were read from the database
// (`sums` by field, lower case), with `rows` as the count.
void FillFooterFromSums(DataGrid& grid, const QList<StatColumn>& columns, int rows, const QVariantMap& sums);

// The same with the count and the sums read over `statement` (the rows of
// the grid's list). Throws DbError.
void FillFooterFromDatabase(DataGrid& grid, Database& db, const QList<StatColumn>& columns, const QString& statement,
                            const QVariantList& params);

// "SELECT COUNT(*) AS n, SUM(f) AS f … FROM (statement) AS t" over the
// summed columns of a list.
QString FooterSumsStatement(const QString& statement, const QList<StatColumn>& columns);

} // namespace qm
