#include "KeyInput.h"
#include "widgets/DataGrid.h"
#include "widgets/GridFindDialog.h"
#include "widgets/GridFooter.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/TwoLevelHeader.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlField>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

// Rows held in memory: enough to drive a grid without a database.
class RowsModel : public GridTableModel {
public:
    RowsModel(const QStringList& fields, const QList<QVariantList>& rows) : m_fields(fields), m_rows(rows)
    {
        QList<GridColumn> columns;
        for (const QString& f : fields)
            columns.append(GridColumn{f});
        setColumns(columns);
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant rawValue(int row, int column) const override { return m_rows.at(row).value(column); }
    QSqlRecord record(int row) const override
    {
        QSqlRecord r;
        for (int i = 0; i < m_fields.size(); ++i) {
            QSqlField f(m_fields.at(i), m_rows.at(row).value(i).metaType());
            f.setValue(m_rows.at(row).value(i));
            r.append(f);
        }
        return r;
    }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

class DataGridTest : public ::testing::Test {
protected:
    DataGridTest()
        : model({"clientname", "code", "dy", "sh", "Total", "销售额"},
                {{"甲公司", "XS001", -1, 0, 100.5, 1},
                 {"乙公司", "XS002", 0, -1, 2000, 2},
                 {"丙公司", "XS003", 0, 0, 30, 3}})
    {
        model.setColumnTitle("clientname", "客户名称");
        model.setColumnTitle("code", "送货单号");
        model.setColumnTitle("dy", "状态|打印");
        model.setColumnTitle("sh", "状态|签回");
        model.setColumnKind("dy", ColumnKind::YesNo);
        model.setColumnKind("sh", ColumnKind::YesNo);
        model.setColumnTitle("Total", "单据金额");
        grid.setObjectName("DBGridList");
        grid.setModel(&model);
        grid.resize(700, 300);
    }

    QStringList shownFields() const
    {
        QStringList fields;
        for (int c : grid.columnsInShownOrder())
            fields << grid.fieldOf(c);
        return fields;
    }

    QTemporaryDir dir;
    RowsModel model;
    DataGrid grid;
};

TEST_F(DataGridTest, FooterShowsTextsAndNumbersThroughTheFooterMask)
{
    EXPECT_FALSE(grid.isFooterVisible());
    grid.setFooterMask("total", "#,##0.00");
    grid.setFooter("Total", 2130.5);
    grid.setFooterText("clientname", "合计：");
    grid.setFooter("code", 3);
    grid.setFooter("nosuchfield", 1);
    EXPECT_TRUE(grid.isFooterVisible());
    EXPECT_EQ(grid.footerText("total"), QStringLiteral("2,130.50"));
    EXPECT_EQ(grid.footerText("clientname"), QStringLiteral("合计："));
    EXPECT_EQ(grid.footerText("code"), QStringLiteral("3"));
    EXPECT_EQ(grid.footerText("nosuchfield"), QString());

    // The footer sits under the rows, above the scroll bar, as wide as the grid.
    grid.show();
    auto* footer = grid.findChild<GridFooter*>();
    ASSERT_TRUE(footer);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_GE(footer->geometry().top(), grid.viewport()->geometry().bottom());
    grid.clearFooters();
    EXPECT_EQ(grid.footerText("total"), QString());
}

TEST_F(DataGridTest, TwoLevelTitlesMakeTheHeaderTwoRowsHigh)
{
    const int twoRows = grid.horizontalHeader()->sizeHint().height();
    EXPECT_TRUE(grid.titleHeader()->hasTwoLevels());
    model.setColumnTitle("dy", "打印");
    model.setColumnTitle("sh", "签回");
    EXPECT_FALSE(grid.titleHeader()->hasTwoLevels());
    EXPECT_LT(grid.horizontalHeader()->sizeHint().height(), twoRows);
}

TEST_F(DataGridTest, RowsAreSelectedWholeAndEnterActivatesTheCurrentOne)
{
    grid.setCurrentRow(1);
    EXPECT_EQ(grid.selectedRows(), QList<int>{1});
    grid.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.selectedRows(), (QList<int>{1, 2}));
    EXPECT_EQ(grid.currentRecord().value("code").toString(), QStringLiteral("XS002"));

    QSignalSpy activated(&grid, &DataGrid::rowActivated);
    keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().at(0).toInt(), 1);
}

TEST_F(DataGridTest, DesignedWidthsAndHiddenColumnsApplyWhenColumnsAreSet)
{
    QList<GridColumn> columns = model.columns();
    columns[1].visible = false;
    columns[0].width = 77;
    model.setColumns(columns);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.columnWidth(0), 77);
    EXPECT_EQ(grid.currentRow(), 0);
}

TEST_F(DataGridTest, FindDialogMovesFromMatchToMatch)
{
    GridFindDialog dialog(&grid);
    dialog.textEdit()->setText("公司");
    dialog.columnBox()->setCurrentIndex(dialog.columnBox()->findText("客户名称"));
    grid.setCurrentRow(0);
    EXPECT_TRUE(dialog.findNext());
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_TRUE(dialog.findNext());
    EXPECT_FALSE(dialog.findNext());
    EXPECT_EQ(dialog.statusText(), QStringLiteral("找不到“公司”。"));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_TRUE(dialog.findPrevious());
    EXPECT_EQ(grid.currentRow(), 1);
    // In another column the text is not there; "所有列" looks in every shown one.
    dialog.textEdit()->setText("xs003");
    EXPECT_FALSE(dialog.findNext());
    dialog.columnBox()->setCurrentIndex(0);
    EXPECT_TRUE(dialog.findNext());
    EXPECT_EQ(grid.currentRow(), 2);
}

TEST_F(DataGridTest, LayoutSavedAndRestoredWithOrderWidthsVisibilityAndRowHeight)
{
    const QString config = dir.filePath("Config.ini");
    GridLayoutStore store(config, dir.filePath("_Config.ini"));
    QHeaderView* header = grid.horizontalHeader();
    header->moveSection(header->visualIndex(grid.columnOf("销售额")), 0);
    grid.setColumnWidth("code", 123);
    grid.setColumnHidden("sh", true);
    grid.setRowHeight(31);
    store.SaveGridLayout(grid, "FSaleXSD");

    // A second grid of the same window keeps its own keys in the section.
    DataGrid other;
    other.setObjectName("DBGridLines");
    RowsModel otherModel({"itemname"}, {});
    other.setModel(&otherModel);
    store.SaveGridLayout(other, "FSaleXSD");

    RowsModel freshModel({"clientname", "code", "dy", "sh", "Total", "销售额"}, {});
    DataGrid fresh;
    fresh.setObjectName("DBGridList");
    fresh.setModel(&freshModel);
    ASSERT_TRUE(store.RestoreGridLayout(fresh, "FSaleXSD", false));
    QStringList order;
    for (int c : fresh.columnsInShownOrder(true))
        order << fresh.fieldOf(c);
    EXPECT_EQ(order, (QStringList{"销售额", "clientname", "code", "dy", "sh", "Total"}));
    EXPECT_EQ(fresh.columnWidth(fresh.columnOf("code")), 123);
    EXPECT_TRUE(fresh.isColumnHidden(fresh.columnOf("sh")));
    EXPECT_FALSE(fresh.isColumnHidden(fresh.columnOf("dy")));
    EXPECT_EQ(fresh.rowHeight(), 31);

    // "显示所有字段" brings the hidden column back; saving keeps that.
    ShowAllColumns(fresh, true);
    EXPECT_FALSE(fresh.isColumnHidden(fresh.columnOf("sh")));
    store.SaveGridLayout(fresh, "FSaleXSD");
    QSettings ini(config, QSettings::IniFormat);
    EXPECT_TRUE(ini.value("FSaleXSD/DBGridLines.Fields").toStringList().contains("itemname"));
    EXPECT_TRUE(ini.value("FSaleXSD/DBGridList.Hidden").toStringList().isEmpty());
}

TEST_F(DataGridTest, MissingFileOrSectionLeavesTheGridAsDesigned)
{
    const QString defaults = dir.filePath("_Config.ini");
    GridLayoutStore store(dir.filePath("Config.ini"), defaults);
    grid.setColumnHidden("Total", true);
    const QStringList before = shownFields();
    const int width = grid.columnWidth(0);

    EXPECT_FALSE(store.RestoreGridLayout(grid, "FSaleXSD", false)); // no Config.ini yet
    {
        QSettings ini(defaults, QSettings::IniFormat);
        ini.setValue("FrmSysEvent/DBGridList.Fields", QStringList{"code", "clientname"});
        ini.setValue("FrmSysEvent/DBGridList.Hidden", QStringList{"code"});
    }
    EXPECT_FALSE(store.RestoreGridLayout(grid, "FSaleXSD", true)); // defaults without the section
    EXPECT_EQ(shownFields(), before);
    EXPECT_EQ(grid.columnWidth(0), width);

    // The shipped default of another window applies to its own section.
    EXPECT_TRUE(store.RestoreGridLayout(grid, "FrmSysEvent", true));
    EXPECT_EQ(grid.fieldOf(grid.columnsInShownOrder(true).first()), QStringLiteral("code"));
    EXPECT_TRUE(grid.isColumnHidden(grid.columnOf("code")));
    EXPECT_TRUE(grid.isColumnHidden(grid.columnOf("Total"))); // not in that layout: untouched
}

TEST_F(DataGridTest, LayoutMenuCommandsAndColumnChooser)
{
    GridLayoutStore store(dir.filePath("Config.ini"), dir.filePath("_Config.ini"));
    QMenu* menu = store.attachLayoutMenu(grid, "FSaleXSD");
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"显示所有字段", "恢复默认表格视图", "自动调整表格列宽"}));
    EXPECT_EQ(grid.cornerMenu(), menu);

    grid.setColumnHidden("code", true);
    grid.setColumnWidth("clientname", 5);
    menu->actions().at(0)->trigger();
    EXPECT_FALSE(grid.isColumnHidden(grid.columnOf("code")));
    menu->actions().at(2)->trigger();
    EXPECT_GT(grid.columnWidth(grid.columnOf("clientname")), 5);

    // The title menu lists every column, checked when shown, then the commands.
    grid.setColumnHidden("sh", true);
    std::unique_ptr<QMenu> titles(grid.createTitleMenu(nullptr));
    const QList<QAction*> items = titles->actions();
    ASSERT_EQ(items.size(), 6 + 1 + 3);
    EXPECT_EQ(items.at(3)->text(), QStringLiteral("状态-签回"));
    EXPECT_FALSE(items.at(3)->isChecked());
    items.at(3)->trigger();
    EXPECT_FALSE(grid.isColumnHidden(grid.columnOf("sh")));
}

TEST_F(DataGridTest, ShowAllBringsBackOnlyWhatTheOperatorHid)
{
    // "code" is designed hidden; "zcb" (cost) the window withholds by its settings.
    RowsModel costs({"clientname", "code", "zcb", "zlr"}, {{"甲公司", "XS001", 80, 20}});
    QList<GridColumn> design = costs.columns();
    design[1].visible = false;
    costs.setColumns(design);
    DataGrid g;
    g.setObjectName("DBGridList");
    g.setModel(&costs);
    g.setColumnWithheld("zcb");
    GridLayoutStore store(dir.filePath("Config.ini"), dir.filePath("_Config.ini"));
    QMenu* menu = store.attachLayoutMenu(g, "FSaleXSD");
    auto hidden = [&g] {
        QStringList fields;
        for (int c : g.columnsInShownOrder(true))
            if (g.isColumnHidden(c))
                fields << g.fieldOf(c);
        return fields;
    };
    EXPECT_EQ(hidden(), (QStringList{"code", "zcb"}));

    g.setColumnHidden("zlr", true);
    g.setColumnHidden("clientname", true);
    menu->actions().at(0)->trigger(); // 显示所有字段
    EXPECT_EQ(hidden(), (QStringList{"code", "zcb"}));

    // A layout saved while the cost was allowed does not bring it back.
    {
        QSettings ini(dir.filePath("Config.ini"), QSettings::IniFormat);
        ini.setValue("FSaleXSD/DBGridList.Fields", QStringList{"zcb", "code", "clientname", "zlr"});
        ini.setValue("FSaleXSD/DBGridList.Hidden", QStringList{});
    }
    ASSERT_TRUE(store.RestoreGridLayout(g, "FSaleXSD"));
    EXPECT_EQ(hidden(), QStringList{"zcb"});

    // Nor does the title menu offer it; the designed-hidden column it does.
    std::unique_ptr<QMenu> titles(g.createTitleMenu(nullptr));
    QStringList listed;
    for (QAction* a : titles->actions())
        if (a->isCheckable())
            listed << a->text();
    EXPECT_EQ(listed, (QStringList{"code", "clientname", "zlr"}));
}

} // namespace
} // namespace qm::test
