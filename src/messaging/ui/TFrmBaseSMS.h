#pragma once

#include "exchange/ui/TDBGridEhToExcel.h"

#include <QWidget>
#include <functional>
#include <memory>

class QDialog;
class QLineEdit;

namespace qm {

class DataGrid;
class GridLayoutStore;
class LazySqlModel;
class ListPrintCommands;
class PhraseTree;
class Services;

// "短信常用短语库": the phrases by type, with a search over every type, add,
// edit, delete, export and printing through the list template "D001".
// Renaming a type node moves every phrase of that type.
class TFrmBaseSMS : public QWidget {
    Q_OBJECT
public:
    explicit TFrmBaseSMS(Services& services, QWidget* parent = nullptr, ListPrintCommands* printing = nullptr);
    ~TFrmBaseSMS() override;

    PhraseTree* tree() const { return m_tree; }
    DataGrid* grid() const { return m_grid; }
    QLineEdit* search() const { return m_search; }

    void refresh();
    void reloadTypes();
    // "新增" and "编辑": the dialog is made and handed to `run` (default: exec).
    void addPhrase();
    void editPhrase();
    void deletePhrases();
    void renameType(const QString& oldName, const QString& newName);
    void printList(bool preview, bool design);
    bool exportList();
    void setExportFileChooser(SaveFileChooser chooser) { m_exportChooser = std::move(chooser); }
    void setDialogRunner(std::function<void(QDialog&)> run) { m_runDialog = std::move(run); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openDialog(int phraseId, const QString& presetType);

    Services& m_services;
    ListPrintCommands* m_printing;
    PhraseTree* m_tree;
    QLineEdit* m_search;
    DataGrid* m_grid;
    LazySqlModel* m_model;
    std::unique_ptr<GridLayoutStore> m_layouts;
    SaveFileChooser m_exportChooser;
    std::function<void(QDialog&)> m_runDialog;
};

} // namespace qm
