#pragma once

#include <QTableView>

namespace qm {

// The note's line grid: a table view that can finish or drop the cell
// editor the operator has open, for the window's save and cancel.
class NoteLineGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    bool isEditingCell() const { return state() == EditingState; }
    // Stores what the open editor holds, as leaving the cell would.
    void commitOpenEditor();
    // Closes the open editor without storing it.
    void discardOpenEditor();
};

} // namespace qm
