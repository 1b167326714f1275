#pragma once

#include "exchange/MasterImport.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QTableView;

namespace qm {

class Services;
class SheetRowsModel;
class SpreadsheetReader;

// "产品资料导入" / "客户资料导入": a workbook's sheet shown in a grid, its
// columns mapped to the record's fields, and its rows imported one by one.
class TFrmMasterImport : public QDialog {
    Q_OBJECT
public:
    // `reread` re-reads the opening window's list after an import.
    TFrmMasterImport(Services& services, ImportTarget target, std::function<void()> reread = {},
                     QWidget* parent = nullptr);
    ~TFrmMasterImport() override;

    // Where the browse button gets a file (default: a file chooser).
    void setFileChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }
    // Opens a workbook as choosing it does; false (and the operator told) when it cannot.
    bool openFile(const QString& path);

    QComboBox* sheetBox() const { return m_sheet; }
    QComboBox* mapBox(const QString& column) const { return m_map.value(column); }
    QTableView* grid() const { return m_grid; }
    // The failure window of the last import, while it is open.
    QListWidget* failureList() const;

    void autoMatch();
    void deleteSelectedRows();
    void import();

private:
    void browse();
    void openSheet(int index);
    void applyWidths();
    MasterImport::ColumnMap columnMap() const;

    Services& m_services;
    ImportTarget m_target;
    std::function<void()> m_reread;
    std::function<QString()> m_chooser;
    std::unique_ptr<SpreadsheetReader> m_reader;
    QLineEdit* m_path = nullptr;
    QComboBox* m_sheet = nullptr;
    QHash<QString, QComboBox*> m_map;
    QTableView* m_grid = nullptr;
    SheetRowsModel* m_rows = nullptr;
    QRadioButton* m_fitWidths = nullptr;
    QRadioButton* m_evenWidths = nullptr;
    QPointer<QDialog> m_failures;
};

} // namespace qm
