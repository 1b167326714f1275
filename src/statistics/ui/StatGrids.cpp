#include "statistics/ui/StatGrids.h"

#include "grid/GridFilter.h"
#include "statistics/ui/StatRowsModel.h"
#include "widgets/DataGrid.h"
#include "store/Database.h"
#include "widgets/SettingStyles.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm {

void SetUpStatGrid(DataGrid& grid, GridTableModel& model, const QList<StatColumn>& columns,
                   const CostVisibility& visibility, const SessionSettings& settings)
{
    // Columns that start hidden are hidden by the grid, not by the design,
    // so "显示所有字段" brings them out.
    QList<GridColumn> gridColumns;
    QStringList monthFields;
    for (const StatColumn& c : columns) {
        gridColumns.append(c.column);
        gridColumns.last().visible = true;
        if (c.monthCell)
            monthFields.append(c.column.field);
    }
    model.setColumns(gridColumns);
    if (auto* rows = qobject_cast<StatRowsModel*>(&model))
        rows->setSignedColourFields(monthFields);
    if (grid.model() != &model)
        grid.setModel(&model);
    for (const StatColumn& c : columns) {
        grid.setColumnWithheld(c.column.field, !visibility.shows(c.cost));
        if (!c.column.visible)
            grid.setColumnHidden(c.column.field, true);
    }
    ApplyGridFormats(grid, settings);
    grid.setFooterVisible(true);
}

void FillSummaryFooter(DataGrid& grid, const StatRowsModel& model, const QList<StatColumn>& columns)
{
    grid.clearFooters();
    for (const StatColumn& c : columns) {
        switch (c.footer) {
        case FooterKind::Caption:
            grid.setFooterText(c.column.field, QStringLiteral("合计："));
            break;
        case FooterKind::Count:
            grid.setFooter(c.column.field, model.rowCount());
            break;
        case FooterKind::Sum:
            grid.setFooter(c.column.field, model.sum(c.column.field));
            break;
        case FooterKind::None:
            break;
        }
    }
    grid.setFooterVisible(true);
}

void FillFooterFromSums(DataGrid& grid, const QList<StatColumn>& columns, int rows, const QVariantMap& sums)
{
    grid.clearFooters();
    for (const StatColumn& c : columns) {
        switch (c.footer) {
        case FooterKind::Caption:
            grid.setFooterText(c.column.field, QStringLiteral("合计："));
            break;
        case FooterKind::Count:
            grid.setFooter(c.column.field, rows);
            break;
        case FooterKind::Sum:
            grid.setFooter(c.column.field, sums.value(c.column.field.toLower()).toDouble());
            break;
        case FooterKind::None:
            break;
        }
    }
    grid.setFooterVisible(true);
}

void FillFooterFromDatabase(DataGrid& grid, Database& db, const QList<StatColumn>& columns, const QString& statement,
                            const QVariantList& params)
{
    QVariantMap sums;
    int count = 0;
    QSqlQuery q = db.query(FooterSumsStatement(statement, columns), params);
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            sums.insert(r.fieldName(i).toLower(), r.value(i));
        count = r.value(0).toInt();
    }
    FillFooterFromSums(grid, columns, count, sums);
}

QString FooterSumsStatement(const QString& statement, const QList<StatColumn>& columns)
{
    QStringList parts{QStringLiteral("COUNT(*) AS n")};
    for (const StatColumn& c : columns) {
        if (c.footer != FooterKind::Sum)
            continue;
        // "b.Bz"-style fields are shown by their last part; the case stays,
        // as the server keeps the schema's mixed-case names ("UnitWeight").
        const QString field = c.column.field.section(QLatin1Char('.'), -1);
        parts.append(QStringLiteral("SUM(t.%1) AS %2").arg(QuoteIdentifier(field), QuoteIdentifier(field)));
    }
    return QStringLiteral("SELECT %1 FROM (%2) AS t").arg(parts.join(QStringLiteral(", ")), statement);
}

} // namespace qm
