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

    // The record commands: 新增, 编辑, 删除, 存盘, 撤销, and "复制为新样式".
    void addTemplate();
    void editTemplate();
    void deleteTemplates();
    // False (the window stays in edit mode) after a refusal.
    bool saveTemplate();
    void cancelEdit();
    void copyTemplate();
    bool isEditing() const { return m_editing; }
    QLineEdit* codeBox() const { return m_code; }
    QLineEdit* nameBox() const { return m_name; }
    QPlainTextEdit* memoBox() const { return m_memo; }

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
    void closeEvent(QCloseEvent* event) override;

private:
    // The current row, or nothing after "数据记录为空，操作无效！".
    std::optional<ListTemplateRow> rowToWorkOn();
    void showCurrent();
    // Browse mode: the list and the row commands; edit mode: the boxes,
    // 存盘 and 撤销.
    void setEditing(bool editing);
    void beginEdit(const ListTemplateRow& row);
    void reloadKeeping(int id);

    Services& m_services;
    ListPrintCommands* m_printing;
    DataGrid* m_grid = nullptr;
    ListTemplateRowsModel* m_model = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    bool m_editing = false;
    ListTemplateRow m_edited; // the row being edited (id 0: new) with a copy's template
    std::function<QString()> m_chooseOpen;
    std::function<QString(const QString&)> m_chooseSave;
};

} // namespace qm
