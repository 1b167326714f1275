#pragma once

#include "exchange/ui/TDBGridEhToExcel.h"
#include "messaging/SendLog.h"

#include <QWidget>
#include <memory>

namespace qm {

class Database;
class DataGrid;
class GridLayoutStore;
class LazySqlModel;
class ListPrintCommands;
class Services;

// "短信发送记录": the send log, newest or oldest first, with find, filter,
// clearing, export, printing through the list template "E001" and a detail
// dialog.
class TFrmSMSSendEvent : public QWidget {
    Q_OBJECT
public:
    // `printing` previews, prints and designs the list template (none: those commands end after their checks).
    explicit TFrmSMSSendEvent(Services& services, QWidget* parent = nullptr, ListPrintCommands* printing = nullptr);
    ~TFrmSMSSendEvent() override;

    DataGrid* grid() const { return m_grid; }
    void refresh();
    void setNewestFirst(bool newestFirst);
    // The current row, read whole from the log.
    SendLogEntry currentEntry() const;
    void showProperties();
    void clearLog();
    void printLog(bool preview);
    void designTemplate();
    bool exportLog();
    void setExportFileChooser(SaveFileChooser chooser) { m_exportChooser = std::move(chooser); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool templateReady(bool forPrinting);
    // F1–F4: first, previous, next, last row; false for another key.
    bool go(int key);

    Services& m_services;
    Database* m_log = nullptr;
    ListPrintCommands* m_printing = nullptr;
    DataGrid* m_grid;
    LazySqlModel* m_model;
    std::unique_ptr<GridLayoutStore> m_layouts;
    bool m_newestFirst = true;
    SaveFileChooser m_exportChooser;
};

} // namespace qm
