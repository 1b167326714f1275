// "恢复默认表格视图" in every window that offers it: the shipped _Config.ini
// brings the grid back to its designed layout after the operator changed it.
#include "masterdata/ui/TFrmCustomerSelect.h"
#include "masterdata/ui/TFrmSelectClient.h"
#include "masterdata/ui/TFrmSelectProduct.h"
#include "notes/ui/TFSaleXSD.h"
#include "security/ui/TFrmSysEvent.h"
#include "security/ui/TFrmUser.h"
#include "support/WindowTest.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

using namespace qm;

namespace {

// A product picker target that holds no product and returns no refusal, used only to construct
// TFrmSelectProduct.
struct NoNote : ProductPickerTarget {
    bool containsProduct(const QString&) const override { return false; }
    void removeProduct(const QString&) override {}
    std::optional<PickRefusal> appendProduct(const PickedProduct&) override { return std::nullopt; }
};

// What the operator sees of a grid: column order, hidden columns, widths
// of the shown ones (a stretched last column takes what the window leaves).
struct Layout {
    QStringList fields;
    QStringList hidden;
    QList<int> widths;
    bool operator==(const Layout&) const = default;
};

Layout layoutOf(const DataGrid& grid)
{
    Layout l;
    const QList<int> shown = grid.columnsInShownOrder();
    // Every column this call yields is recorded and hidden ones are noted; widths are kept only
    // for shown columns other than a stretched last one, whose width depends on the window.
    for (int c : grid.columnsInShownOrder(true)) {
        l.fields << grid.fieldOf(c);
        if (grid.isColumnHidden(c))
            l.hidden << grid.fieldOf(c);
        else if (!(grid.horizontalHeader()->stretchLastSection() && c == shown.last()))
            l.widths << grid.columnWidth(c);
    }
    return l;
}

// Prints a layout for the failure message so the designed layout can be read off.
std::string describe(const Layout& l)
{
    QStringList widths;
    for (int w : l.widths)
        widths << QString::number(w);
    return QStringLiteral("Fields=%1\nHidden=%2\nWidths=%3")
        .arg(l.fields.join(QLatin1Char(',')), l.hidden.join(QLatin1Char(',')), widths.join(QLatin1Char(',')))
        .toStdString();
}

class DefaultGridLayoutsTest : public test::WindowTest {};

TEST_P(DefaultGridLayoutsTest, RestoreDefaultViewBringsBackTheDesign)
{
    NoNote note;
    // Each entry names the window's settings section, the object name of its grid and a factory
    // for the window.
    const struct {
        const char* section;
        const char* grid;
        std::function<QWidget*()> open;
    } windows[] = {
        {"FrmSysEvent", "DBGridEh1", [&] { return new TFrmSysEvent(*services); }},
        {"FrmUser", "GridUser", [&] { return new TFrmUser(*services); }},
        {"TFSaleXSD", "DBGridEh1", [&] { return new TFSaleXSD(*services); }},
        {"TFrmSelectClient", "DBGridEh1", [&] { return new TFrmSelectClient(*services); }},
        {"TFrmSelectProduct", "DBGridEh1", [&] { return new TFrmSelectProduct(*services, note); }},
        {"TFrmCustomerSelect", "DBGridEh1", [&] { return new TFrmCustomerSelect(*services); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.section);
        // unique_ptr owns the window, and WA_DeleteOnClose is cleared so that close() at the end
        // does not delete it under the pointer.
        std::unique_ptr<QWidget> window(w.open());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // A fixed size keeps the widths comparable between the designed and the restored layout.
        window->resize(1000, 600);
        window->show();
        auto* grid = window->findChild<DataGrid*>(w.grid);
        ASSERT_TRUE(grid);
        // Taken right after the window is shown, before anything is changed.
        const Layout designed = layoutOf(*grid);

        // The operator moves, hides and narrows columns.
        QHeaderView* header = grid->horizontalHeader();
        const QList<int> shown = grid->columnsInShownOrder();
        // The move, hide and narrow steps need at least two shown columns.
        ASSERT_GE(shown.size(), 2);
        header->moveSection(header->visualIndex(shown.last()), 0);
        grid->setColumnHidden(shown.first(), true);
        grid->setColumnWidth(shown.at(1), 7);
        // Confirms the three changes really altered the layout, so the later equality proves a
        // restore.
        ASSERT_NE(layoutOf(*grid), designed);

        QAction* restore = nullptr;
        // The restore action is found by its caption in the grid's corner menu; when several
        // match, the last is taken.
        for (QAction* a : grid->cornerMenu()->actions())
            if (a->text() == QStringLiteral("恢复默认表格视图"))
                restore = a;
        ASSERT_TRUE(restore);
        restore->trigger();
        // On failure the message shows the designed layout.
        EXPECT_EQ(layoutOf(*grid), designed) << "the designed layout of [" << w.section << "] " << w.grid << ":\n"
                                             << describe(designed);
        window->close();
    }
}

} // namespace

QM_ON_BOTH_ENGINES(DefaultGridLayoutsTest);
