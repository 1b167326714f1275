#pragma once

#include "masterdata/PickerQueries.h"

#include <QDialog>
#include <memory>

class QPushButton;

namespace qm {

class DataGrid;
class GridLayoutStore;
class PickerListModel;
class Services;

// What the three pick windows share: the list grid over a PickerListModel,
// its saved layout (section = the window's objectName) and the search run.
class PickerWindow : public QDialog {
    Q_OBJECT
public:
    ~PickerWindow() override;

    DataGrid* grid() const { return m_grid; }
    PickerListModel* listModel() const { return m_model; }

    void done(int result) override;

protected:
    PickerWindow(Services& services, const QString& name, const QString& caption, QWidget* parent);

    // Creates the grid over these columns, restoring its saved layout.
    void setUpGrid(const QList<GridColumn>& columns);
    // Lists the statement's rows from the first; a database error is shown.
    bool runSearch(const PickerStatement& statement);
    QPushButton* button(const char* name, const QString& text);
    // A display word with its blanks removed, for a column title.
    QString titleWord(int number) const;

    Services& m_services;

private:
    PickerListModel* m_model = nullptr;
    DataGrid* m_grid = nullptr;
    std::unique_ptr<GridLayoutStore> m_layouts;
};

} // namespace qm
