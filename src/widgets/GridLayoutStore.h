#pragma once

#include <QString>

class QMenu;
class QWidget;

namespace qm {

class DataGrid;

// Column layouts of the grids, kept in Config.ini of the data folder, one
// section per window; the shipped _Config.ini (a resource path works) holds
// the default layouts. Several grids of a window share its section: their
// keys start with the grid's objectName. Kept: column order, widths,
// visibility and the row height.
class GridLayoutStore {
public:
    GridLayoutStore(const QString& configIni, const QString& defaultsIni);

    QString configIni() const { return m_configIni; }
    QString defaultsIni() const { return m_defaultsIni; }

    // From _Config.ini when useDefaults, else from Config.ini. A missing file,
    // section or grid leaves the grid as it is; false then.
    bool RestoreGridLayout(DataGrid& grid, const QString& section, bool useDefaults = false) const;
    // Into Config.ini; other keys of the section stay.
    void SaveGridLayout(const DataGrid& grid, const QString& section) const;

    // The layout menu of a grid: "显示所有字段", "恢复默认表格视图",
    // "自动调整表格列宽". Opened from the grid's top-left corner and listed
    // under the columns of its title menu; owned by the grid.
    QMenu* attachLayoutMenu(DataGrid& grid, const QString& section) const;

private:
    QString m_configIni;
    QString m_defaultsIni;
};

// Every shown column as wide as its title, its loaded cells and its footer.
void AutoFitColumns(DataGrid& grid);
// "显示所有字段": shows every column the operator hid, leaving hidden the
// columns designed hidden and those the window withholds; with `visible`
// false hides every column.
void ShowAllColumns(DataGrid& grid, bool visible = true);

} // namespace qm
