#pragma once

#include "printing/NoteTemplateStore.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class DataGrid;
class ListPrintCommands;
class ListTemplateRowsModel;
class Services;

// "打印样式管理": the list and statistics templates of tReportInfo, each
// designed in the report designer, brought in from or written out to a
// ".rmf" file, or put back to the design the program ships.
class TFrmReport : public QDialog {
    Q_OBJECT
public:
    // `printing` opens the designer (none: "打印样式设计" does nothing).
    TFrmReport(Services& services, ListPrintCommands* printing, QWidget* parent = nullptr);
    ~TFrmReport() override;

    DataGrid* grid() const { return m_grid; }
    std::optional<ListTemplateRow> currentRow() const;
    void refresh();

    void designTemplate();
    void importTemplate();
    void exportTemplate();
    void restoreTemplate();

    // Where import reads (default: an open dialog) and export writes (default:
    // a save dialog given the proposed name); an empty answer is a cancel.
    void setOpenFileChooser(std::function<QString()> chooser) { m_chooseOpen = std::move(chooser); }
    void setSaveFileChooser(std::function<QString(const QString& proposed)> chooser)
    {
        m_chooseSave = std::move(chooser);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The current row, or nothing after "数据记录为空，操作无效！".
    std::optional<ListTemplateRow> rowToWorkOn();
    void showCurrent();
    void reloadKeeping(int id);

    Services& m_services;
    ListPrintCommands* m_printing;
    DataGrid* m_grid = nullptr;
    ListTemplateRowsModel* m_model = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    std::function<QString()> m_chooseOpen;
    std::function<QString(const QString&)> m_chooseSave;
};

} // namespace qm
