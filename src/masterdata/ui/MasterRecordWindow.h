#pragma once

#include "exchange/ui/TDBGridEhToExcel.h"
#include "masterdata/MasterRecordController.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolBar;

namespace qm {

class DataGrid;
class GridLayoutStore;
class LazySqlModel;
class ListPrintCommands;
class QuotationModel;
class Services;

// One box of the form.
struct MasterFieldSpec {
    enum class Box { Line, Memo, Pick, Check, Number, Path };
    QString column;
    QString label;
    Box box = Box::Line;
    int page = 0;
    int maxLength = 50;
};

// The customer and the product window: the list with its quick search
// above, the record's pages below, the quotation panel beside them, and the
// twelve commands over one MasterRecordController. The two windows differ
// in their kind and their boxes.
class MasterRecordWindow : public QWidget {
    Q_OBJECT
public:
    ~MasterRecordWindow() override;

    MasterRecordController& controller() { return m_controller; }
    bool isEditing() const { return m_controller.isEditing(); }
    // Where list prints go (the main window's printing); none: nothing prints.
    void setPrintCommands(ListPrintCommands* printing) { m_printing = printing; }

    // Runs the list's query with the quick-search texts.
    void runQuery();
    // The quick-search boxes' texts, in their order.
    QStringList searchTexts() const;
    // The box of a column (tests, the batch window).
    QWidget* box(const QString& column) const { return m_boxes.value(column); }
    DataGrid* grid() const { return Grid; }
    DataGrid* quotationGrid() const { return QuotationGrid; }
    // The address the web search of `name` opens.
    static QUrl webSearchUrl(const QString& name);
    // How the window runs the dialogs it opens (pickers, the batch window,
    // the picture viewer): exec() unless replaced (tests drive them).
    void setDialogRunner(std::function<int(QDialog&)> runner) { m_dialogRunner = std::move(runner); }
    int runDialog(QDialog& dialog);
    // Where "导出(F9)" saves (default: the save dialog).
    void setExportFileChooser(SaveFileChooser chooser) { m_exportChooser = std::move(chooser); }

protected:
    MasterRecordWindow(Services& services, MasterRecordKind kind, QWidget* parent);
    // Builds everything; subclasses call it from their constructor.
    void build(const QList<MasterFieldSpec>& fields, const QStringList& pageTitles,
               const QList<std::pair<QString, QString>>& searchBoxes);
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // What a subclass adds: columns of its grid, a word's renames, the
    // record shown, extra boxes following the mode.
    virtual QList<struct GridColumn> listColumns() const = 0;
    virtual QList<struct GridColumn> quotationColumns() const = 0;
    virtual void recordShown(const MasterRecord&) {}
    virtual void modeChangedExtra(bool) {}
    // Opens the picker of the other side for the quotation panel's "新增".
    virtual void pickForQuotations() = 0;
    // The grid's menu items before the web search.
    virtual void addGridMenuItems() {}
    // Once the settings and the list are read.
    virtual void opened() {}
    // Renames a label's default word by the firm's word.
    void renameWord(int word, const QString& defaultWord, const QString& column = {});
    void renameQuotationColumn(int word, const QString& field);

    MasterRecord formRecord() const;
    MasterRecord currentRecord() const;
    void setBoxValue(const QString& column, const QVariant& value);
    QString boxText(const QString& column) const;
    void refreshQuotationView();
    QLabel* label(const QString& column) const { return m_labels.value(column); }
    QWidget* pageWidget(int page) const;

    Services& m_services;
    MasterRecordController m_controller;
    ListPrintCommands* m_printing = nullptr;
    LazySqlModel* m_model = nullptr;
    std::unique_ptr<GridLayoutStore> m_layouts;

    DataGrid* Grid = nullptr;
    QTabWidget* Pages = nullptr;
    QWidget* QuotationPanel = nullptr;
    DataGrid* QuotationGrid = nullptr;
    QuotationModel* m_quotationModel = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* QuotationBar = nullptr;
    QAction* act_cx;
    QAction* act_xz;
    QAction* act_xg;
    QAction* act_sc;
    QAction* Act_ok;
    QAction* Act_can;
    QAction* act_dr;
    QAction* act_dc;
    QAction* Act_yl;
    QAction* act_dy;
    QAction* act_sz;
    QAction* Act_esc;
    QAction* Act_SelectAll;
    QAction* Act_WebSearch;
    QList<QAction*> m_quotationActions; // the panel's buttons
    QAction* Act_QSave;
    QAction* Act_QCancel;
    QAction* Act_QRemoveRow;
    QAction* Act_NewestFirst;
    QAction* Act_OldestFirst;
    QList<QLineEdit*> m_searchBoxes;
    QList<QLabel*> m_searchLabels;

private:
    void buildActions();
    void buildQuotationPanel();
    QWidget* makeBox(const MasterFieldSpec& spec, QWidget* parent);
    void fillPickList(const QString& column);
    void showRow(int row);
    // Makes the row of `code` current, reading up to `readUpTo` rows to find
    // it; the first row when it is not found.
    void locate(const QString& code, int readUpTo = 100000);
    void modeChanged();
    void quotationModeChanged();
    void pickListEdited(const QString& column);
    void nameEdited();
    void spellLabelClicked();

    void add();
    void edit();
    void save();
    void cancel();
    void remove();
    void printList(bool preview, bool design);
    void printQuotations(bool preview, bool design);
    void importRecords();
    void quotationFilter();
    // The "…" of the other side's code or name while the panel is editing:
    // the picker, its choices joining the pending rows.
    void quotationPick();
    void quotationAdd();
    void quotationEdit();
    void quotationRemoveAll();
    void quotationSave();
    void quotationCancel();
    void quotationOrder(bool newestFirst);

    QList<MasterFieldSpec> m_fields;
    QHash<QString, QWidget*> m_boxes;
    QHash<QString, QLabel*> m_labels;
    std::function<int(QDialog&)> m_dialogRunner;
    QString m_lastName; // the name before the last keystroke
    bool m_shownOnce = false;
    bool m_showing = false; // boxes filled by the window, not typed
    SaveFileChooser m_exportChooser;
};

} // namespace qm
