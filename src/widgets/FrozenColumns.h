#pragma once

#include <QObject>
#include <QTableView>

namespace qm {

class DataGrid;

// A view that shares the grid's selection: resetting it must not clear what
// the grid has just chosen after the same model reset.
class SharedSelectionView : public QTableView {
public:
    using QTableView::QTableView;

    void reset() override;
};

// The first shown columns of a grid kept in place while it scrolls sideways:
// a second view over the same model and selection, laid over the grid's left
// edge, showing only those columns and scrolling up and down with the grid.
class FrozenColumns : public QObject {
public:
    // Keeps the first `count` shown columns of `grid` in place; owned by the grid.
    FrozenColumns(DataGrid* grid, int count);

    // Lays the frozen part out again over the grid.
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataGrid* m_grid;
    QTableView* m_view;
    int m_count;
};

} // namespace qm
