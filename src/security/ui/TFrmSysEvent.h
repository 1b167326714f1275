#pragma once

#include "exchange/ui/TDBGridEhToExcel.h"

#include <QWidget>
#include <memory>

class QActionGroup;

namespace qm {

class DataGrid;
class GridLayoutStore;
class LazySqlModel;
class ListPrintCommands;
class Services;
struct LogEntry;

// "系统日志记录": the system log, newest or oldest first, with find, filter,
// clearing, printing through the list template "S001" and a detail dialog.
class TFrmSysEvent : public QWidget {
    Q_OBJECT
public:
    // `printing` previews, prints and designs the list template (none: those commands end after their checks).
    explicit TFrmSysEvent(Services& services, QWidget* parent = nullptr, ListPrintCommands* printing = nullptr);
    ~TFrmSysEvent() override;

    DataGrid* grid() const { return m_grid; }
    void refresh();
    void setNewestFirst(bool newestFirst);
    LogEntry currentEntry() const;
    void showProperties();
    // "导出": the log as listed, into a spreadsheet file chosen by `chooser`
    // (the desktop's save dialog by default).
    bool exportLog();
    void setExportFileChooser(SaveFileChooser chooser) { m_exportChooser = std::move(chooser); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clearLog();
    void printLog(bool preview);
    void designTemplate();

    Services& m_services;
    ListPrintCommands* m_printing = nullptr;
    DataGrid* m_grid;
    LazySqlModel* m_model;
    std::unique_ptr<GridLayoutStore> m_layouts;
    bool m_newestFirst = true;
    SaveFileChooser m_exportChooser;
};

} // namespace qm
