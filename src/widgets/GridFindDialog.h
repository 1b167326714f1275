#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qm {

class DataGrid;

// "查找": looks for a text in one column or in all shown columns of a grid,
// forwards or backwards from the current row. Stays open while the user
// moves from match to match.
class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFindDialog(DataGrid* grid);

    // Takes the grid's current columns and titles again.
    void reload();
    // Runs the search as the buttons do; false when nothing was found.
    bool findNext();
    bool findPrevious();

    QLineEdit* textEdit() const { return m_text; }
    QComboBox* columnBox() const { return m_column; }
    QString statusText() const;

private:
    bool run(bool forward);

    DataGrid* m_grid;
    QLineEdit* m_text;
    QComboBox* m_column;
    QCheckBox* m_caseSensitive;
    QCheckBox* m_wholeCell;
    QLabel* m_status;
};

} // namespace qm
