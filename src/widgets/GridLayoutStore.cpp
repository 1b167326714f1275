/*
 * Saves and restores a grid's column order, widths, hidden columns and row height as string lists
 * in one INI section, under keys that start with the grid's objectName. RestoreGridLayout reads
 * either the user file or the defaults file and moves each saved field's column into consecutive
 * visual positions. SaveGridLayout writes the same four keys back. attachLayoutMenu builds a menu
 * whose actions call ShowAllColumns, a restore from the defaults, and AutoFitColumns. The first
 * store constructed registers the embedded default resources, before any restore can read them.
 */
#include "widgets/GridLayoutStore.h"

#include "widgets/DataGrid.h"
#include "widgets/TwoLevelHeader.h"

#include <QFileInfo>
#include <QMenu>
#include <QSettings>

// Resources of a static library must be registered by hand: without this
// the shipped default layouts are not there and "恢复默认表格视图" does nothing.
static void registerGridDefaults()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, which is why this helper sits at file
    // scope outside qm.
    Q_INIT_RESOURCE(grid_defaults);
}

namespace qm {

namespace {

// Grids without an objectName all get the prefix "Grid", so two unnamed grids in one section read
// and write the same keys.
QString keyPrefix(const DataGrid& grid)
{
    const QString name = grid.objectName();
    return name.isEmpty() ? QStringLiteral("Grid") : name;
}

} // namespace

GridLayoutStore::GridLayoutStore(const QString& configIni, const QString& defaultsIni)
    : m_configIni(configIni), m_defaultsIni(defaultsIni)
{
    // A function-local static is initialised once, so only the first store constructed runs the
    // registration. The comma expression makes the call and then yields true.
    static const bool registered = (registerGridDefaults(), true);
    Q_UNUSED(registered);
}

bool GridLayoutStore::RestoreGridLayout(DataGrid& grid, const QString& section, bool useDefaults) const
{
    const QString file = useDefaults ? m_defaultsIni : m_configIni;
    // A missing path, a missing file or a grid without a model returns false before anything on
    // the grid is touched.
    if (file.isEmpty() || !QFileInfo::exists(file) || !grid.gridModel())
        return false;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(section);
    const QString prefix = keyPrefix(grid);
    const QStringList fields = ini.value(prefix + QStringLiteral(".Fields")).toStringList();
    // An empty Fields list means nothing was saved for this grid in this section, so the grid
    // keeps its layout.
    if (fields.isEmpty())
        return false;
    const QStringList widths = ini.value(prefix + QStringLiteral(".Widths")).toStringList();
    const QStringList hidden = ini.value(prefix + QStringLiteral(".Hidden")).toStringList();
    const int rowHeight = ini.value(prefix + QStringLiteral(".RowHeight")).toInt();

    QHeaderView* header = grid.horizontalHeader();
    // Counts only the fields that are found. For example, saved [A, X, B] with X gone puts A at
    // visual 0 and B at visual 1.
    int position = 0;
    for (int i = 0; i < fields.size(); ++i) {
        // Fields the grid no longer has are skipped; columns added since
        // keep their designed place after the saved ones.
        const int c = grid.columnOf(fields.at(i));
        if (c < 0)
            continue;
        // moveSection takes visual indexes, so the logical column c is mapped through visualIndex
        // first. Filling positions from the left in saved order rebuilds the saved order.
        header->moveSection(header->visualIndex(c), position++);
        // Widths line up with fields by index. A missing entry or a non-positive value keeps the
        // column's current width.
        const int width = i < widths.size() ? widths.at(i).toInt() : 0;
        if (width > 0)
            grid.setColumnWidth(c, width);
        bool isHidden = false;
        for (const QString& h : hidden)
            if (h.compare(fields.at(i), Qt::CaseInsensitive) == 0)
                isHidden = true;
        // A column the grid withholds stays hidden even when it was saved as shown.
        grid.setColumnHidden(c, isHidden || grid.isColumnWithheld(c));
    }
    // A missing RowHeight key reads as 0, which leaves the row height unchanged.
    if (rowHeight > 0)
        grid.setRowHeight(rowHeight);
    return true;
}

void GridLayoutStore::SaveGridLayout(const DataGrid& grid, const QString& section) const
{
    // Only the path is checked here. QSettings creates the file if it does not exist yet.
    if (m_configIni.isEmpty() || !grid.gridModel())
        return;
    QStringList fields, widths, hidden;
    // Each returned column is written in that order. Columns that are hidden are listed both in
    // Fields and in Hidden.
    for (int c : grid.columnsInShownOrder(true)) {
        const QString field = grid.fieldOf(c);
        fields << field;
        widths << QString::number(grid.columnWidth(c));
        if (grid.isColumnHidden(c))
            hidden << field;
    }
    QSettings ini(m_configIni, QSettings::IniFormat);
    ini.beginGroup(section);
    const QString prefix = keyPrefix(grid);
    ini.setValue(prefix + QStringLiteral(".Fields"), fields);
    ini.setValue(prefix + QStringLiteral(".Widths"), widths);
    ini.setValue(prefix + QStringLiteral(".Hidden"), hidden);
    ini.setValue(prefix + QStringLiteral(".RowHeight"), grid.rowHeight());
    ini.endGroup();
    ini.sync();
}

QMenu* GridLayoutStore::attachLayoutMenu(DataGrid& grid, const QString& section) const
{
    // Parented to the grid, so the menu and its actions are deleted with it.
    auto* menu = new QMenu(&grid);
    DataGrid* target = &grid;
    // The store is copied into the lambda, so the defaults action still works after this store
    // object is gone.
    const GridLayoutStore store = *this;
    QAction* showAll = menu->addAction(QStringLiteral("显示所有字段"));
    // With &grid as the context, Qt drops the connection when the grid is destroyed, so the lambda
    // never runs with a dangling target.
    QObject::connect(showAll, &QAction::triggered, &grid, [target] { ShowAllColumns(*target, true); });
    QAction* defaults = menu->addAction(QStringLiteral("恢复默认表格视图"));
    QObject::connect(defaults, &QAction::triggered, &grid,
                     [target, store, section] { store.RestoreGridLayout(*target, section, true); });
    QAction* fit = menu->addAction(QStringLiteral("自动调整表格列宽"));
    QObject::connect(fit, &QAction::triggered, &grid, [target] { AutoFitColumns(*target); });
    grid.setCornerMenu(menu);
    // The corner menu and the title menu share these action objects, which the corner menu owns.
    for (QAction* a : {showAll, defaults, fit})
        grid.addTitleMenuAction(a);
    return menu;
}

void AutoFitColumns(DataGrid& grid)
{
    QHeaderView* header = grid.horizontalHeader();
    const QFontMetrics fm(grid.font());
    for (int c : grid.columnsInShownOrder()) {
        // The width is the larger of the header's hint for the title and the view's hint for the
        // cells.
        int width = qMax(header->sectionSizeHint(c), static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(c));
        const QString footer = grid.footerText(grid.fieldOf(c));
        if (!footer.isEmpty())
            width = qMax(width, fm.horizontalAdvance(footer) + 12);
        grid.setColumnWidth(c, width);
    }
}

void ShowAllColumns(DataGrid& grid, bool visible)
{
    // Brings back what the operator hid; what the window hid by design or
    // keeps back by its settings stays hidden.
    for (int c : grid.columnsInShownOrder(true)) {
        // Hiding applies to every returned column, whatever its design.
        if (!visible)
            grid.setColumnHidden(c, true);
        else if (grid.isColumnDesignedVisible(c) && !grid.isColumnWithheld(c))
            grid.setColumnHidden(c, false);
    }
}

} // namespace qm
