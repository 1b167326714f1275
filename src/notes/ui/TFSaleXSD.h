#pragma once

#include "notes/CustomerFill.h"
#include "notes/NoteDraft.h"
#include "notes/NoteWindowController.h"
#include "notes/NoteEditorSettings.h"
#include "notes/NoteFillSettings.h"
#include "notes/NoteLineInput.h"
#include "notes/NotePrintCommands.h"
#include "exchange/ui/TDBGridEhToExcel.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;

namespace qm {

class NoteHeaderBox;
class NoteLineGrid;
class NoteLineModel;
class NoteListPanel;
class NoteMarkCommands;
class Services;

// "送货单管理": the note list above, the current note beside it — its
// header, lines, barcode strip and marks — with the edit cycle: new, edit,
// delete, save and cancel, mostly from the keyboard.
class TFSaleXSD : public QDialog, private NoteDraftObserver {
    Q_OBJECT
public:
    // `commandCaption` is the caption of the command that opened the window,
    // used as its title and in its log lines.
    explicit TFSaleXSD(Services& services, QWidget* parent = nullptr,
                       const QString& commandCaption = QStringLiteral("送货开单"));
    ~TFSaleXSD() override;

    // The print commands ("预览(F10)", "打印(F11)", "选择格式打印", "选择格式预览")
    // go here; not owned. Without them the commands end after their checks.
    void setPrintCommands(NotePrintCommands* commands) { m_printCommands = commands; }
    // Chooses the file "导出(F9)" saves to (the desktop's save dialog by default).
    void setExportFileChooser(SaveFileChooser chooser) { m_exportChooser = std::move(chooser); }
    // How "批处理" runs its window: exec() unless replaced (tests drive it).
    void setBatchRunner(std::function<int(QDialog&)> runner) { m_batchRunner = std::move(runner); }
    // Runs after every successful save, before the after-save action, with
    // the note's number (the messaging side offers its text message here).
    void setSavedHook(std::function<void(QWidget* window, const QString& code)> hook) { m_savedHook = std::move(hook); }

    bool isEditing() const { return m_controller.isEditing(); }
    QString editingNoteCode() const { return m_controller.editingCode(); }
    const NoteDraft& draft() const { return m_draft; }

    // The commands, as their keys and buttons run them. Each answers whether it did its work.
    void queryNotes();
    bool newNote();
    bool editNote();
    bool deleteNote();
    bool saveNote();
    bool cancelEdit();
    // "导出(F9)": every note of the list as it was queried, into a spreadsheet file.
    bool exportList();
    void appendLine();
    void deleteLine();
    void pickProducts();
    void pickCustomer();
    void goFirst();
    void goPrevious();
    void goNext();
    void goLast();

    // Parts of the window, for the keyboard paths and for tests.
    NoteHeaderBox* headerBox() const { return m_header; }
    NoteLineGrid* lineGrid() const { return m_lineGrid; }
    NoteLineModel* lineModel() const { return m_lineModel; }
    NoteListPanel* listPanel() const { return m_list; }
    QLineEdit* barcodeBox() const { return m_barcode; }
    QLineEdit* quantityBox() const { return m_quantity; }
    QAction* action(const QString& objectName) const;
    QMenu* moreMenu() const { return m_moreMenu; }
    QMenu* lineMenu() const { return m_lineMenu; }

    // Stores a value into a cell of the current line as typing would.
    void typeIntoLine(const QString& column, const QVariant& value);
    // Enter in the barcode box.
    void enterBarcode();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // NoteDraftObserver
    void repaintLines() override;
    void focusColumnAfter(const QString& column) override;
    void rememberProduct() override;

    void buildActions();
    void buildLayout();
    QWidget* buildBarcodeStrip();
    QWidget* buildStatusBox();
    void loadLists();
    void loadPickLists();
    // The names of a pick list (Options of one type); empty after the message when unreadable.
    QStringList pickList(const QString& type);
    void applyEditorSettings();
    void applyFieldCaptions();
    void applyRequiredFields();
    // Follows the controller's mode (browse or editing): the commands,
    // boxes and list of each mode.
    void ToggleEditMode();
    // The controller learns the list's current note before a command.
    void showListedNote();
    // The window's part of a save; true once stored.
    bool storeNote();
    void showCurrentNote();
    void showHeader();
    void showStatus();
    void showFooter();
    void updateNavigation();
    void updateLineCommands();
    void apply1190Rule();
    void syncLineGrid();
    void moveGridTo(int row, const QString& column = QString());
    bool postCurrentLine();
    void storeHeaderField(const QString& column, const QVariant& value);
    void fillCustomer(const QSqlRecord& customer);
    void openPriceHistory();
    void insertSpecialSymbol(const QString& symbol);
    void rebuildSymbolMenu();
    void advanceCell();
    QString firstLineColumn() const;
    void refusal(const QString& text, const QString& caption, const QString& focusColumn);
    // Says so and answers true on an empty list.
    bool emptyList();
    void batchMarks();
    void afterSave();
    void runPrintCommand(NotePrintCommands::Command command);
    void readConfig();
    void writeConfig();
    QString windowName() const { return QStringLiteral("TFSaleXSD"); }

    Services& m_services;
    NotePrintCommands* m_printCommands = nullptr;
    SaveFileChooser m_exportChooser;
    std::function<int(QDialog&)> m_batchRunner;
    std::function<void(QWidget*, const QString&)> m_savedHook;
    QString m_commandCaption;
    NoteDraft m_draft;
    NoteWindowController m_controller;
    NoteFillSettings m_fill;
    NoteEditorSettings m_editor;
    std::unique_ptr<NoteLineInput> m_input;
    std::vector<CustomerRow> m_customers;

    QString m_savedCode; // the code the last save stored under
    bool m_shownOnce = false;
    bool m_closing = false;
    bool m_gridSync = false;
    QString m_pendingFocus; // the cell a product fill sends the operator to

    QToolBar* m_toolBar = nullptr;
    QSplitter* m_splitter = nullptr;
    NoteListPanel* m_list = nullptr;
    NoteMarkCommands* m_marks = nullptr;
    NoteHeaderBox* m_header = nullptr;
    NoteLineGrid* m_lineGrid = nullptr;
    NoteLineModel* m_lineModel = nullptr;
    QLabel* m_footer = nullptr;
    QLabel* m_amountInWords = nullptr;
    QWidget* m_strip = nullptr;
    QLineEdit* m_barcode = nullptr;
    QLineEdit* m_quantity = nullptr;
    QToolButton* m_stripAppend = nullptr;
    QToolButton* m_stripDelete = nullptr;
    QHash<QString, QLabel*> m_status; // column → value label
    QHash<QString, QWidget*> m_statusRows;
    QMenu* m_moreMenu = nullptr;
    QMenu* m_lineMenu = nullptr;
    QMenu* m_symbolMenu = nullptr;
    QList<QAction*> m_actions;
    QList<QToolButton*> m_navButtons;
};

} // namespace qm
