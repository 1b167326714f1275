#pragma once

#include "grid/GridColumn.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

class Settings;

// The views of the delivery statistics, in the order of the window's pages.
enum class StatView {
    Customer,       // sales by customer
    Product,        // sales by product
    Salesman,       // salesman performance and commission
    Vehicle,        // summary by delivery vehicle
    CustomerMonths, // customer per year, month by month
    SalesmanMonths, // salesman per year, month by month
    Day,            // profit by day
    Month,          // profit by month
    CustomerStatus, // days since each customer's last delivery
    NoteStatus,     // printed / not printed / signed / paid totals
};

const QList<StatView>& AllStatViews();

// What the window and the printing need to know of one view.
struct StatViewInfo {
    StatView view;
    QString caption;       // page caption, also the export title and the template lookup title
    QString dataset;       // dataset name the list templates read (fhrbb_kh, …)
    QString tableTemplate; // R001 …
    QString chartTemplate; // T001 … ; empty: the view has no chart
    bool hasDetail;        // the detail pane is shown (views 1 to 8)
};
const StatViewInfo& StatViewInfoOf(StatView view);

// The window's name, the owner of the report datasets.
QString StatisticsOwnerName(); // "FSaleXSD_Report"

// Datasets and templates outside the ten views.
QString NotesListDataset();      // "fhrbb_code", view 1's notes list
QString NotesListTemplate();     // "R004"
QString DetailDataset();         // "rmd_fhrbb_mx", the detail lines
QString StatementDataset();      // "DZReport", the statement lines

// Columns whose figures an operator may be kept from seeing (note
// parameters 1116 cost, 1117 gross profit, 1118 cost price).
enum class CostColumn { None, Cost, Profit, CostPrice };

struct CostVisibility {
    bool cost = true;      // 1116
    bool profit = true;    // 1117
    bool costPrice = true; // 1118
    bool shows(CostColumn c) const;
    static CostVisibility fromSettings(const Settings& settings);
};

// What a grid's footer row shows under a column.
enum class FooterKind {
    None,
    Caption, // "合计："
    Count,   // the number of rows
    Sum,     // the sum of the column
};

struct StatColumn {
    GridColumn column;                    // field (as the query returns it), title, kind, mask, width, visible
    FooterKind footer = FooterKind::None;
    CostColumn cost = CostColumn::None;   // hidden when the matching parameter is "N"
    bool monthCell = false;               // views 5 and 6: non-zero blue, zero red
};

// The summary grid's columns of a view, in order; field names are exactly
// the column names its summary query returns on both engines.
QList<StatColumn> SummaryColumns(StatView view);
// View 1's notes list.
QList<StatColumn> NotesListColumns();
// The detail lines (every view with a detail, and the statements' lines);
// columns beyond the first ones start hidden until "显示所有字段".
QList<StatColumn> DetailColumns();

// The field of a summary row that names it in export titles (customer name,
// product name, salesman, vehicle, 客户名称, 业务员, 日期, 月份); empty for
// views 9 and 10.
QString SummaryKeyField(StatView view);

} // namespace qm
