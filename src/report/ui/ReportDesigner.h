#pragma once

#include "report/ui/DesignerDataBrowser.h"
#include "report/DesignerRecovery.h"
#include "report/ReportTemplate.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QTabBar;
class QTimer;

namespace qm {
class Prompter;
}

namespace qm::report {

class DesignerDocument;
class DesignerObjectTree;
class DesignerPropertyPanel;
class DesignerScene;
class DesignerView;

struct ReportDesignerOptions {
    // What the data browser offers: datasets with their fields, report variables.
    QList<DesignerDataset> datasets;
    QStringList variables;
    // Where the safety copy is kept (empty: none) and which template it
    // belongs to (empty: the template's title).
    QString recoveryFile;
    QString recoveryKey;
    int autosaveIntervalMs = 60 * 1000;
    // "预览": the caller fills and previews the template as it stands. The
    // design is written to the safety copy first. Hidden when not given.
    std::function<void(const ReportTemplate&)> preview;
    // "测试打印": prints the calibration sheet on the caller's printer set-up
    // and says whether it was sent. Not given: the system's default printer,
    // or a PDF file when the computer has no printer.
    std::function<bool(const ReportPage&)> testPrint;
    // File choosers (defaults: the system's file dialogs); empty answers cancel.
    std::function<QString()> chooseSaveAsFile;
    std::function<QString()> chooseBackgroundFile;
    std::function<QString()> chooseTestPrintFile;
};

// The template designer. It works on its own copy of the template; "保存"
// hands the design to the caller, which stores it and answers whether it did
// ("另存为" first writes a template file the operator names, then tells the
// caller with saveAs set). Every action is one undo step; the design is
// written to the safety copy on each step and every minute, and offered back
// when a designer opens on the same template after a crash.
class ReportDesigner : public QMainWindow {
    Q_OBJECT
public:
    using SaveHandler = std::function<bool(const ReportTemplate& report, bool saveAs)>;

    ReportDesigner(const ReportTemplate& report, Prompter& prompter, SaveHandler onSave,
                   ReportDesignerOptions options = {}, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    DesignerDocument* document() const { return m_doc; }
    const ReportTemplate& report() const;
    DesignerScene* scene() const { return m_scene; }
    DesignerView* view() const { return m_view; }
    DesignerPropertyPanel* propertyPanel() const { return m_panel; }
    DesignerObjectTree* objectTree() const { return m_tree; }
    DesignerDataBrowser* dataBrowser() const { return m_browser; }
    QTabBar* pageTabs() const { return m_tabs; }
    // An action by its objectName ("actSave", "actAlignLeft" …).
    QAction* action(const QString& name) const;
    bool isModified() const;

    bool save();
    bool saveAs();
    void testPrint();
    void previewReport();
    // Writes the safety copy now (removes it when nothing is unsaved).
    void autosave();
    void copy();
    void paste();
    void cut();
    // Inserts [dataset."field"] or [variable] as a text object: into the data
    // band over that dataset when the page has one, else the current band.
    ReportObject* insertField(const QString& text, const QString& dataset);
    bool loadBackground(const QString& file);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class PanelTarget { Selection, Band, Page };

    void buildActions();
    void buildMenusAndToolbars();
    void buildDocks();
    void offerRecovery();
    void updatePanel();
    void updateTitle();
    void updateActions();
    // The paper list shows the current page's size; choosing sets it.
    void syncPaperSize();
    void applyPaperSize(int index);
    void rebuildTabs();
    void editText(ReportObject* object);
    QAction* addAction(const QString& name, const QString& text, const QKeySequence& key = {});

    Prompter& m_prompter;
    SaveHandler m_onSave;
    ReportDesignerOptions m_options;
    DesignerRecovery m_recovery;
    DesignerDocument* m_doc = nullptr;
    DesignerScene* m_scene = nullptr;
    DesignerView* m_view = nullptr;
    DesignerPropertyPanel* m_panel = nullptr;
    DesignerObjectTree* m_tree = nullptr;
    DesignerDataBrowser* m_browser = nullptr;
    QTabBar* m_tabs = nullptr;
    QLabel* m_positionLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QComboBox* m_paperBox = nullptr;
    QTimer* m_autosaveTimer = nullptr;
    QList<QAction*> m_actions;
    PanelTarget m_panelTarget = PanelTarget::Page;
    ReportBand* m_panelBand = nullptr;
};

} // namespace qm::report
