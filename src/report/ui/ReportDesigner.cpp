/*
 * Provides a main window for editing one report template. A DesignerDocument holds the template
 * and its undo stack, and a DesignerScene and DesignerView draw the current page above a page tab
 * bar. Docks hold the object tree, the data browser and the property panel. Every edit goes
 * through the document, whose changed signal makes the window refresh the tree, tabs, panel and
 * action states, while selection and pick signals set m_panelTarget to choose what the panel
 * shows. Each undo step and each timer tick writes or drops a recovery copy; the constructor
 * offers that copy back, and a successful save or a close removes it. Saving checks template
 * limits and then hands the template to the caller's save handler, and test print, preview and
 * file choosers can be replaced through the options.
 */
#include "report/ui/ReportDesigner.h"

#include "report/PaperSizes.h"

#include "report/TemplateLimits.h"

#include "report/DesignerDocument.h"
#include "report/ui/DesignerObjectTree.h"
#include "report/ui/DesignerPropertyPanel.h"
#include "report/ui/DesignerScene.h"
#include "report/DesignerTestPrint.h"
#include "report/ui/PrinterOutput.h"
#include "report/DesignerTexts.h"
#include "report/ui/DesignerView.h"
#include "report/ReportObjects.h"
#include "core/Prompter.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace qm::report {

namespace {

// MIME type under which copy stores the JSON of the selection; paste reads it first and only falls
// back to the plain text that copy puts beside it.
constexpr auto ClipboardMime = "application/x-quillmark-report";

// Messages go through the prompter's one entry point, so every box the
// designer shows can be read and answered in tests.
Prompter::Answer Ask(Prompter& prompter, QWidget* parent, const QString& text, Prompter::Icon icon,
                     Prompter::Buttons buttons, Prompter::Answer defaultAnswer = Prompter::Answer::Ok)
{
    // Every box gets the same caption; only the text, icon, buttons and default answer differ from
    // call to call.
    Prompter::Message m;
    m.text = text;
    m.caption = QStringLiteral("提示");
    m.icon = icon;
    m.buttons = buttons;
    m.defaultAnswer = defaultAnswer;
    return prompter.ask(parent, m);
}

// A one-button notice, so the prompter's answer is dropped; the icon is Information unless the
// caller asks for Warning or Error.
void Tell(Prompter& prompter, QWidget* parent, const QString& text, Prompter::Icon icon = Prompter::Icon::Information)
{
    Ask(prompter, parent, text, icon, Prompter::Buttons::Ok);
}

} // namespace

// The recovery store takes the options' recovery file and key, and falls back to the template's
// title as the key when no key is given.
ReportDesigner::ReportDesigner(const ReportTemplate& report, Prompter& prompter, SaveHandler onSave,
                               ReportDesignerOptions options, QWidget* parent)
    : QMainWindow(parent),
      m_prompter(prompter),
      m_onSave(std::move(onSave)),
      m_options(std::move(options)),
      m_recovery(m_options.recoveryFile, m_options.recoveryKey.isEmpty() ? report.title : m_options.recoveryKey)
{
    setObjectName(QStringLiteral("RMDesigner1"));
    // The window is not deleted on close, so the caller can still read report() and isModified()
    // after the operator closes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1200, 800);

    // The document comes first because the scene, tree and property panel all take it; the view is
    // then built on the scene.
    m_doc = new DesignerDocument(report, this);
    m_scene = new DesignerScene(m_doc, this);
    m_view = new DesignerView(m_scene);
    // The tabs sit below the view, and a tab's index is the page's index in the template's page
    // list.
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("DesignerPageTabs"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_tabs);
    setCentralWidget(central);

    // The order matters: menus and toolbars look actions up by name, so actions must exist first.
    // The connections below use m_tree and m_browser, which buildDocks creates.
    buildDocks();
    buildActions();
    buildMenusAndToolbars();

    m_positionLabel = new QLabel;
    m_zoomLabel = new QLabel;
    statusBar()->addWidget(m_positionLabel, 1);
    statusBar()->addPermanentWidget(m_zoomLabel);

    // An edit can add or remove objects, bands or pages, so everything that mirrors the template
    // is refreshed. The tree is rebuilt before showSelection so the selection lands on the new
    // rows.
    connect(m_doc, &DesignerDocument::changed, this, [this] {
        m_tree->rebuild();
        m_tree->showSelection(m_scene->selectedObjects());
        rebuildTabs();
        updatePanel();
        updateActions();
    });
    // A non-empty selection takes the panel over. An empty one leaves m_panelTarget as it was, so
    // clearing the selection returns the panel to the band or page chosen before.
    connect(m_scene, &DesignerScene::selectionOrderChanged, this, [this] {
        if (!m_scene->selectedObjects().isEmpty())
            m_panelTarget = PanelTarget::Selection;
        m_tree->showSelection(m_scene->selectedObjects());
        updatePanel();
        updateActions();
    });
    // A band click changes the panel only while nothing is selected, so clicking into a band never
    // hides the properties of selected objects.
    connect(m_scene, &DesignerScene::bandChosen, this, [this](ReportBand* band) {
        if (m_scene->selectedObjects().isEmpty() && band) {
            m_panelTarget = PanelTarget::Band;
            m_panelBand = band;
            updatePanel();
        }
    });
    // Shows the pointer in millimetres with one decimal, e.g. (12.34, 7) reads "X：12.3 mm   Y：7.0
    // mm".
    connect(m_scene, &DesignerScene::pointerMoved, this, [this](QPointF p) {
        m_positionLabel->setText(QStringLiteral("X：%1 mm   Y：%2 mm").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1));
    });
    // Once an object is placed, every insert action is unchecked; their toggled handlers then
    // clear the scene's insert kind, so each placement needs the action chosen again.
    connect(m_scene, &DesignerScene::objectInserted, this, [this] {
        for (QAction* a : m_actions)
            if (a->objectName().startsWith(QLatin1String("actInsert")))
                a->setChecked(false);
    });
    connect(m_scene, &DesignerScene::textEditRequested, this, &ReportDesigner::editText);
    // The zoom factor is shown as a rounded percentage, e.g. 1.256 gives "126%".
    connect(m_view, &DesignerView::zoomChanged, this,
            [this](double z) { m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(z * 100))); });
    // The page comes from the first picked object, so the tree is expected to send a non-empty
    // list. The tab switch moves the scene to that page through the currentChanged handler before
    // the objects are selected there.
    connect(m_tree, &DesignerObjectTree::objectsPicked, this, [this](const QList<ReportObject*>& objects) {
        const ReportPage* page = m_doc->pageOf(objects.first());
        for (size_t i = 0; i < m_doc->report().pages().size(); ++i)
            if (m_doc->report().pages()[i].get() == page)
                m_tabs->setCurrentIndex(int(i));
        m_scene->selectObjects(objects);
    });
    // The selection is cleared first because updatePanel prefers selected objects over a band.
    connect(m_tree, &DesignerObjectTree::bandPicked, this, [this](ReportBand* band) {
        m_scene->selectObjects({});
        m_panelTarget = PanelTarget::Band;
        m_panelBand = band;
        m_scene->setCurrentBand(band);
        updatePanel();
    });
    // Setting the tab to the index it already has emits no currentChanged, so the Page target is
    // also set here for that case.
    connect(m_tree, &DesignerObjectTree::pagePicked, this, [this](ReportPage* page) {
        for (size_t i = 0; i < m_doc->report().pages().size(); ++i)
            if (m_doc->report().pages()[i].get() == page)
                m_tabs->setCurrentIndex(int(i));
        m_scene->selectObjects({});
        m_panelTarget = PanelTarget::Page;
        updatePanel();
    });
    // A negative index means no tab is current; the scene then keeps its page.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_scene->setPageIndex(index);
        m_panelTarget = PanelTarget::Page;
        updatePanel();
    });
    // A field chosen in the data browser becomes a text object; see insertField for where it
    // lands.
    connect(m_browser, &DesignerDataBrowser::insertRequested, this, &ReportDesigner::insertField);

    QUndoStack* undo = m_doc->undoStack();
    // Keeps the "[*]" modified mark in the title in step with the stack's clean state.
    connect(undo, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    // Every step is written out at once: a crash loses at most the step in hand.
    connect(undo, &QUndoStack::indexChanged, this, [this] { autosave(); });
    // The timer repeats the same write at the options' interval, apart from any undo step.
    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setInterval(m_options.autosaveIntervalMs);
    connect(m_autosaveTimer, &QTimer::timeout, this, &ReportDesigner::autosave);
    m_autosaveTimer->start();

    // The document's changed signal has not fired yet, so tabs, title, panel and actions are
    // filled once by hand.
    rebuildTabs();
    updateTitle();
    updatePanel();
    updateActions();
    m_view->setZoom(1.0);
    m_view->ensureVisible(QRectF(-10, -10, 1, 1)); // the sheet's top-left corner first
    // Recovery is offered last, once the window is complete, because accepting it replaces the
    // template through the document and runs the changed handler connected above.
    offerRecovery();
}

ReportDesigner::~ReportDesigner()
{
    // The scene and panels point into the document: take them down first.
    // Taking the document down clears its undo stack; that is no step of the
    // operator's and must not touch the safety copy.
    m_autosaveTimer->stop();
    // With these connections gone, no document, scene or undo-stack signal can reach autosave, the
    // tree, the tabs or the panel, which go away later with the window's children.
    disconnect(m_doc->undoStack(), nullptr, this, nullptr);
    disconnect(m_doc, nullptr, this, nullptr);
    disconnect(m_scene, nullptr, this, nullptr);
    // The view goes before the scene it shows, and both before the document, which is a child of
    // this window and is destroyed after this body.
    delete m_view;
    m_view = nullptr;
    delete m_scene;
    m_scene = nullptr;
}

const ReportTemplate& ReportDesigner::report() const
{
    return m_doc->report();
}

bool ReportDesigner::isModified() const
{
    return m_doc->isModified();
}

// Scans every action made through addAction by object name and returns nullptr for a name it does
// not know. Callers such as updateActions use the result directly, so their names must match those
// given in buildActions.
QAction* ReportDesigner::action(const QString& name) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Each action is also added to the window with WindowShortcut context, so its shortcut works
// anywhere in the window even when no menu or toolbar shows it. An empty key leaves the action
// without a shortcut.
QAction* ReportDesigner::addAction(const QString& name, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    QMainWindow::addAction(a);
    m_actions.append(a);
    return a;
}

void ReportDesigner::buildDocks()
{
    // The tree and the property panel work on the document itself; the data browser only gets the
    // datasets and variables from the options.
    m_tree = new DesignerObjectTree(m_doc);
    auto* treeDock = new QDockWidget(QStringLiteral("对象"), this);
    treeDock->setObjectName(QStringLiteral("DesignerObjectDock"));
    treeDock->setWidget(m_tree);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);

    m_browser = new DesignerDataBrowser;
    m_browser->setData(m_options.datasets, m_options.variables);
    auto* dataDock = new QDockWidget(QStringLiteral("数据"), this);
    dataDock->setObjectName(QStringLiteral("DesignerDataDock"));
    dataDock->setWidget(m_browser);
    addDockWidget(Qt::LeftDockWidgetArea, dataDock);

    m_panel = new DesignerPropertyPanel(m_doc);
    auto* propertyDock = new QDockWidget(QStringLiteral("属性"), this);
    propertyDock->setObjectName(QStringLiteral("DesignerPropertyDock"));
    propertyDock->setWidget(m_panel);
    addDockWidget(Qt::RightDockWidgetArea, propertyDock);
    // The data dock shares the left area with the tree dock, so only the tree and property docks
    // get starting widths, 240 and 300 pixels.
    resizeDocks({treeDock, propertyDock}, {240, 300}, Qt::Horizontal);
}

void ReportDesigner::buildActions()
{
    QUndoStack* undo = m_doc->undoStack();
    // The lambdas drop the bool that save and saveAs return, since triggered has no use for it.
    connect(addAction(QStringLiteral("actSave"), QStringLiteral("保存"), QKeySequence::Save), &QAction::triggered,
            this, [this] { save(); });
    connect(addAction(QStringLiteral("actSaveAs"), QStringLiteral("另存为"), QKeySequence(QStringLiteral("Ctrl+Shift+S"))),
            &QAction::triggered, this, [this] { saveAs(); });
    // Preview stays in the action list but is hidden when no preview callback was given;
    // previewReport checks the callback again.
    QAction* previewAction = addAction(QStringLiteral("actPreview"), QStringLiteral("预览"), Qt::Key_F10);
    previewAction->setVisible(bool(m_options.preview));
    connect(previewAction, &QAction::triggered, this, &ReportDesigner::previewReport);
    connect(addAction(QStringLiteral("actTestPrint"), QStringLiteral("测试打印")), &QAction::triggered, this,
            &ReportDesigner::testPrint);
    connect(addAction(QStringLiteral("actClose"), QStringLiteral("关闭")), &QAction::triggered, this,
            &QWidget::close);

    // Undo and redo go straight to the QUndoStack. Their enabled state and tooltip follow the
    // stack's signals, which fire only on change, so both start disabled here.
    QAction* undoAction = addAction(QStringLiteral("actUndo"), QStringLiteral("撤销"), QKeySequence::Undo);
    connect(undoAction, &QAction::triggered, undo, &QUndoStack::undo);
    connect(undo, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    connect(undo, &QUndoStack::undoTextChanged, undoAction,
            [undoAction](const QString& t) { undoAction->setToolTip(QStringLiteral("撤销 ") + t); });
    QAction* redoAction = addAction(QStringLiteral("actRedo"), QStringLiteral("重做"), QKeySequence(QStringLiteral("Ctrl+Y")));
    connect(redoAction, &QAction::triggered, undo, &QUndoStack::redo);
    connect(undo, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
    connect(undo, &QUndoStack::redoTextChanged, redoAction,
            [redoAction](const QString& t) { redoAction->setToolTip(QStringLiteral("重做 ") + t); });
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);

    connect(addAction(QStringLiteral("actCut"), QStringLiteral("剪切"), QKeySequence::Cut), &QAction::triggered, this,
            &ReportDesigner::cut);
    connect(addAction(QStringLiteral("actCopy"), QStringLiteral("复制"), QKeySequence::Copy), &QAction::triggered, this,
            &ReportDesigner::copy);
    connect(addAction(QStringLiteral("actPaste"), QStringLiteral("粘贴"), QKeySequence::Paste), &QAction::triggered, this,
            &ReportDesigner::paste);
    // updateActions disables delete, cut, copy and the order actions while nothing is selected.
    connect(addAction(QStringLiteral("actDelete"), QStringLiteral("删除"), QKeySequence::Delete), &QAction::triggered,
            this, [this] { m_doc->deleteObjects(m_scene->selectedObjects()); });
    // Gathers objects from every band of the current page only; other pages keep no selection.
    connect(addAction(QStringLiteral("actSelectAll"), QStringLiteral("全选"), QKeySequence::SelectAll),
            &QAction::triggered, this, [this] {
                QList<ReportObject*> all;
                if (ReportPage* page = m_scene->page())
                    for (const auto& band : page->bands())
                        for (const auto& o : band->objects())
                            all.append(o.get());
                m_scene->selectObjects(all);
            });
    // reorder's bool picks the top of the stacking order (true) or the bottom (false).
    connect(addAction(QStringLiteral("actFront"), QStringLiteral("置于顶层")), &QAction::triggered, this,
            [this] { m_doc->reorder(m_scene->selectedObjects(), true); });
    connect(addAction(QStringLiteral("actBack"), QStringLiteral("置于底层")), &QAction::triggered, this,
            [this] { m_doc->reorder(m_scene->selectedObjects(), false); });

    // ExclusiveOptional allows at most one insert kind to be checked and also allows none, which
    // is the state after a placement or after a second click on the checked action.
    auto* insertGroup = new QActionGroup(this);
    insertGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<ObjectKind, const char*> kinds[] = {
        {ObjectKind::Text, "actInsertText"},         {ObjectKind::Picture, "actInsertPicture"},
        {ObjectKind::Line, "actInsertLine"},         {ObjectKind::Rectangle, "actInsertRectangle"},
        {ObjectKind::Barcode, "actInsertBarcode"},   {ObjectKind::CheckBox, "actInsertCheckBox"},
        {ObjectKind::Chart, "actInsertChart"},
    };
    // Switching from one kind to another unchecks the old action. The guard clears the scene's
    // kind only while it still equals this action's kind, so the newly chosen kind survives
    // whichever toggle signal comes first.
    for (const auto& [kind, name] : kinds) {
        QAction* a = addAction(QString::fromLatin1(name), DesignerTexts::kindLabel(toWord(kind)));
        a->setCheckable(true);
        a->setToolTip(QStringLiteral("插入%1：点击页面放置").arg(a->text()));
        insertGroup->addAction(a);
        connect(a, &QAction::toggled, this, [this, kind = kind](bool on) {
            if (on)
                m_scene->setInsertKind(kind);
            else if (m_scene->insertKind() == kind)
                m_scene->setInsertKind(std::nullopt);
        });
    }

    const std::tuple<DesignerAlign, const char*, QString> aligns[] = {
        {DesignerAlign::Left, "actAlignLeft", QStringLiteral("左对齐")},
        {DesignerAlign::HorizontalCenter, "actAlignHCenter", QStringLiteral("水平居中")},
        {DesignerAlign::Right, "actAlignRight", QStringLiteral("右对齐")},
        {DesignerAlign::Top, "actAlignTop", QStringLiteral("顶端对齐")},
        {DesignerAlign::VerticalCenter, "actAlignVCenter", QStringLiteral("垂直居中")},
        {DesignerAlign::Bottom, "actAlignBottom", QStringLiteral("底端对齐")},
    };
    // The lambdas take copies of the structured bindings (how = how, and kind = kind above)
    // because C++17 lambdas cannot capture structured bindings directly.
    for (const auto& [how, name, text] : aligns)
        connect(addAction(QString::fromLatin1(name), text), &QAction::triggered, this,
                [this, how = how] { m_doc->align(m_scene->selectedObjects(), how); });
    connect(addAction(QStringLiteral("actSpreadH"), QStringLiteral("横向均分")), &QAction::triggered, this,
            [this] { m_doc->spread(m_scene->selectedObjects(), DesignerSpread::Horizontal); });
    connect(addAction(QStringLiteral("actSpreadV"), QStringLiteral("纵向均分")), &QAction::triggered, this,
            [this] { m_doc->spread(m_scene->selectedObjects(), DesignerSpread::Vertical); });
    connect(addAction(QStringLiteral("actSameWidth"), QStringLiteral("同宽")), &QAction::triggered, this,
            [this] { m_doc->sameSize(m_scene->selectedObjects(), DesignerSize::Width); });
    connect(addAction(QStringLiteral("actSameHeight"), QStringLiteral("同高")), &QAction::triggered, this,
            [this] { m_doc->sameSize(m_scene->selectedObjects(), DesignerSize::Height); });

    // Zoom in, zoom out and fit width call the view's slots directly; actual size sets the zoom
    // back to 1.0.
    connect(addAction(QStringLiteral("actZoomIn"), QStringLiteral("放大"), QKeySequence(QStringLiteral("Ctrl+="))),
            &QAction::triggered, m_view, &DesignerView::zoomIn);
    connect(addAction(QStringLiteral("actZoomOut"), QStringLiteral("缩小"), QKeySequence(QStringLiteral("Ctrl+-"))),
            &QAction::triggered, m_view, &DesignerView::zoomOut);
    connect(addAction(QStringLiteral("actZoom100"), QStringLiteral("实际大小"), QKeySequence(QStringLiteral("Ctrl+0"))),
            &QAction::triggered, this, [this] { m_view->setZoom(1.0); });
    connect(addAction(QStringLiteral("actFitWidth"), QStringLiteral("适合宽度")), &QAction::triggered, m_view,
            &DesignerView::fitWidth);
    // These three toggles start from the scene's current state and write back into it; they change
    // the view only and make no undo step.
    QAction* snap = addAction(QStringLiteral("actSnapToGrid"), QStringLiteral("网格对齐"));
    snap->setCheckable(true);
    snap->setChecked(m_scene->snapToGrid());
    connect(snap, &QAction::toggled, m_scene, &DesignerScene::setSnapToGrid);
    QAction* grid = addAction(QStringLiteral("actShowGrid"), QStringLiteral("显示网格"));
    grid->setCheckable(true);
    grid->setChecked(m_scene->gridVisible());
    connect(grid, &QAction::toggled, m_scene, &DesignerScene::setGridVisible);
    QAction* background = addAction(QStringLiteral("actShowBackground"), QStringLiteral("显示背景图"));
    background->setCheckable(true);
    background->setChecked(m_scene->backgroundVisible());
    connect(background, &QAction::toggled, m_scene, &DesignerScene::setBackgroundVisible);

    // A chooser from the options takes the place of the file dialog; an empty name, as from a
    // cancelled dialog, does nothing.
    connect(addAction(QStringLiteral("actLoadBackground"), QStringLiteral("载入背景图…")), &QAction::triggered, this,
            [this] {
                const QString file = m_options.chooseBackgroundFile
                    ? m_options.chooseBackgroundFile()
                    : QFileDialog::getOpenFileName(this, QStringLiteral("载入背景图"), QString(),
                                                   QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)"));
                if (!file.isEmpty())
                    loadBackground(file);
            });
    // Clears both the stored picture bytes and their file name in one setProperties call with its
    // own action text.
    connect(addAction(QStringLiteral("actClearBackground"), QStringLiteral("清除背景图")), &QAction::triggered, this,
            [this] {
                if (ReportPage* page = m_scene->page())
                    m_doc->setProperties(*page, {{QStringLiteral("backgroundData"), QByteArray()},
                                                {QStringLiteral("backgroundFile"), QString()}},
                                        QStringLiteral("清除背景图"));
            });
    // The new page is expected to be last, so the last tab is made current and its handler moves
    // the scene there.
    connect(addAction(QStringLiteral("actAddPage"), QStringLiteral("新增页")), &QAction::triggered, this, [this] {
        m_doc->addPage();
        m_tabs->setCurrentIndex(m_tabs->count() - 1);
    });
    // Removing a band that holds objects needs a Yes, with No as the default; an empty band goes
    // without asking. The panel target moves to the page before removal, so the panel does not
    // stay on the removed band.
    connect(addAction(QStringLiteral("actRemoveBand"), QStringLiteral("删除带区")), &QAction::triggered, this, [this] {
        if (ReportBand* band = m_scene->currentBand()) {
            if (!band->objects().empty()
                && Ask(m_prompter, this, QStringLiteral("带区“%1”中的对象将一并删除，是否继续？").arg(band->name),
                       Prompter::Icon::Question, Prompter::Buttons::YesNo, Prompter::Answer::No)
                       != Prompter::Answer::Yes)
                return;
            m_panelTarget = PanelTarget::Page;
            m_doc->removeBand(band);
        }
    });
    // Page setup has no dialog of its own: it clears the selection and points the property panel
    // at the current page.
    connect(addAction(QStringLiteral("actPageSetup"), QStringLiteral("页面设置")), &QAction::triggered, this, [this] {
        m_scene->selectObjects({});
        m_panelTarget = PanelTarget::Page;
        updatePanel();
    });
    // Makes one add-band action for each BandKind word, named "actAddBand" plus the word with its
    // first letter upper-cased. The word must be non-empty, since its first character is read.
    // kind starts as MasterData before fromWord fills it from the word.
    for (const QString& word : EnumWords<BandKind>::list()) {
        BandKind kind = BandKind::MasterData;
        fromWord(word, &kind);
        QString name = word;
        name[0] = name[0].toUpper();
        connect(addAction(QStringLiteral("actAddBand") + name, DesignerTexts::bandLabel(word)), &QAction::triggered,
                this, [this, kind] {
                    if (ReportPage* page = m_scene->page()) {
                        // The new band becomes the scene's current band, so paste and field
                        // insertion go into it.
                        ReportBand* band = m_doc->addBand(*page, kind);
                        m_scene->setCurrentBand(band);
                    }
                });
    }
}

void ReportDesigner::buildMenusAndToolbars()
{
    // Appends actions by name to a menu or toolbar, where an empty name stands for a separator.
    // Each other name must be one made in buildActions, because action returns nullptr otherwise.
    auto add = [this](QWidget* to, const QStringList& names) {
        for (const QString& n : names) {
            if (n.isEmpty()) {
                if (auto* m = qobject_cast<QMenu*>(to))
                    m->addSeparator();
                else if (auto* t = qobject_cast<QToolBar*>(to))
                    t->addSeparator();
                continue;
            }
            to->addAction(action(n));
        }
    };
    const QString S; // separator
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    add(file, {QStringLiteral("actSave"), QStringLiteral("actSaveAs"), S, QStringLiteral("actPreview"),
               QStringLiteral("actTestPrint"), S, QStringLiteral("actClose")});
    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    add(edit, {QStringLiteral("actUndo"), QStringLiteral("actRedo"), S, QStringLiteral("actCut"),
               QStringLiteral("actCopy"), QStringLiteral("actPaste"), QStringLiteral("actDelete"), S,
               QStringLiteral("actSelectAll"), S, QStringLiteral("actFront"), QStringLiteral("actBack")});
    QMenu* insert = menuBar()->addMenu(QStringLiteral("插入(&I)"));
    add(insert, {QStringLiteral("actInsertText"), QStringLiteral("actInsertPicture"), QStringLiteral("actInsertLine"),
                 QStringLiteral("actInsertRectangle"), QStringLiteral("actInsertBarcode"),
                 QStringLiteral("actInsertCheckBox"), QStringLiteral("actInsertChart")});
    QMenu* align = menuBar()->addMenu(QStringLiteral("对齐(&A)"));
    add(align, {QStringLiteral("actAlignLeft"), QStringLiteral("actAlignHCenter"), QStringLiteral("actAlignRight"), S,
                QStringLiteral("actAlignTop"), QStringLiteral("actAlignVCenter"), QStringLiteral("actAlignBottom"), S,
                QStringLiteral("actSpreadH"), QStringLiteral("actSpreadV"), S, QStringLiteral("actSameWidth"),
                QStringLiteral("actSameHeight")});
    QMenu* page = menuBar()->addMenu(QStringLiteral("页面(&P)"));
    add(page, {QStringLiteral("actPageSetup"), QStringLiteral("actAddPage"), S});
    // The submenu takes the add-band actions in the order buildActions made them, which follows
    // the BandKind word list.
    QMenu* bands = page->addMenu(QStringLiteral("插入带区"));
    for (QAction* a : m_actions)
        if (a->objectName().startsWith(QLatin1String("actAddBand")))
            bands->addAction(a);
    // actShowBackground sits in this menu, the view menu and the main toolbar as one QAction, so
    // its check state is the same everywhere.
    add(page, {QStringLiteral("actRemoveBand"), S, QStringLiteral("actLoadBackground"),
               QStringLiteral("actClearBackground"), QStringLiteral("actShowBackground")});
    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    add(viewMenu, {QStringLiteral("actZoomIn"), QStringLiteral("actZoomOut"), QStringLiteral("actZoom100"),
                   QStringLiteral("actFitWidth"), S, QStringLiteral("actShowGrid"), QStringLiteral("actSnapToGrid"),
                   QStringLiteral("actShowBackground")});

    QToolBar* main = addToolBar(QStringLiteral("常用"));
    main->setObjectName(QStringLiteral("DesignerMainToolbar"));
    main->setToolButtonStyle(Qt::ToolButtonTextOnly);
    add(main, {QStringLiteral("actSave"), QStringLiteral("actSaveAs"), QStringLiteral("actPreview"),
               QStringLiteral("actTestPrint"), S, QStringLiteral("actUndo"), QStringLiteral("actRedo"), S,
               QStringLiteral("actCut"), QStringLiteral("actCopy"), QStringLiteral("actPaste"),
               QStringLiteral("actDelete"), S, QStringLiteral("actZoomIn"), QStringLiteral("actZoomOut"),
               QStringLiteral("actZoom100"), S, QStringLiteral("actShowGrid"), QStringLiteral("actSnapToGrid")});
    main->addWidget(new QLabel(QStringLiteral(" 网格 ")));
    // The grid size runs from 0.5 to 20 mm in 0.5 mm steps and goes straight to the scene, with no
    // undo step.
    auto* gridSize = new QDoubleSpinBox;
    gridSize->setObjectName(QStringLiteral("DesignerGridSize"));
    gridSize->setRange(0.5, 20);
    gridSize->setSingleStep(0.5);
    gridSize->setDecimals(1);
    gridSize->setSuffix(QStringLiteral(" mm"));
    gridSize->setValue(m_scene->gridSize());
    connect(gridSize, &QDoubleSpinBox::valueChanged, m_scene, &DesignerScene::setGridSize);
    main->addWidget(gridSize);
    main->addWidget(new QLabel(QStringLiteral(" 纸张 ")));
    // The box lists StandardPaperSizes in order and then a last custom entry, so every index below
    // count()-1 is also an index into StandardPaperSizes, which applyPaperSize relies on. Only
    // activated is connected, so setting the index from code never applies a size.
    m_paperBox = new QComboBox;
    m_paperBox->setObjectName(QStringLiteral("DesignerPaperSize"));
    for (const PaperSize& size : StandardPaperSizes())
        m_paperBox->addItem(size.name);
    m_paperBox->addItem(QStringLiteral("自定义"));
    connect(m_paperBox, &QComboBox::activated, this, &ReportDesigner::applyPaperSize);
    main->addWidget(m_paperBox);
    syncPaperSize();
    add(main, {S, QStringLiteral("actShowBackground"), QStringLiteral("actLoadBackground")});

    // The break puts the insert and align toolbars on a second row below the main one.
    addToolBarBreak();
    QToolBar* objects = addToolBar(QStringLiteral("插入"));
    objects->setObjectName(QStringLiteral("DesignerInsertToolbar"));
    objects->setToolButtonStyle(Qt::ToolButtonTextOnly);
    add(objects, {QStringLiteral("actInsertText"), QStringLiteral("actInsertPicture"), QStringLiteral("actInsertLine"),
                  QStringLiteral("actInsertRectangle"), QStringLiteral("actInsertBarcode"),
                  QStringLiteral("actInsertCheckBox"), QStringLiteral("actInsertChart")});
    QToolBar* alignBar = addToolBar(QStringLiteral("对齐"));
    alignBar->setObjectName(QStringLiteral("DesignerAlignToolbar"));
    alignBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    add(alignBar, {QStringLiteral("actAlignLeft"), QStringLiteral("actAlignHCenter"), QStringLiteral("actAlignRight"),
                   QStringLiteral("actAlignTop"), QStringLiteral("actAlignVCenter"), QStringLiteral("actAlignBottom"),
                   S, QStringLiteral("actSpreadH"), QStringLiteral("actSpreadV"), QStringLiteral("actSameWidth"),
                   QStringLiteral("actSameHeight"), S, QStringLiteral("actFront"), QStringLiteral("actBack")});
}

// Reads the recovery copy and the time it was written; with no copy there is nothing to offer.
void ReportDesigner::offerRecovery()
{
    QDateTime savedAt;
    std::unique_ptr<ReportTemplate> recovered = m_recovery.read(&savedAt);
    if (!recovered)
        return;
    // When the copy saves to the same output as the opened template, nothing was lost, so the copy
    // is dropped without asking.
    if (recovered->save() == m_doc->report().save()) {
        m_recovery.remove();
        return;
    }
    // An invalid time leaves the time in the question empty.
    const QString when = savedAt.isValid() ? savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
    const QString text = QStringLiteral("发现该模板上次未保存的设计（自动保存于 %1），是否恢复？").arg(when);
    if (Ask(m_prompter, this, text, Prompter::Icon::Question, Prompter::Buttons::YesNo, Prompter::Answer::Yes)
        == Prompter::Answer::Yes) {
        // The recovered template replaces the document's under the recover action text, and the
        // tabs are rebuilt since its page count may differ. Answering No deletes the copy for
        // good.
        m_doc->replaceTemplate(*recovered, DesignerTexts::action(QStringLiteral("recover")));
        rebuildTabs();
    } else {
        m_recovery.remove();
    }
}

// Does nothing while recovery is off. A modified document is written out in full. An unmodified
// one, such as after undoing back to the saved state, removes the copy, so a clean document leaves
// none behind.
void ReportDesigner::autosave()
{
    if (!m_recovery.isEnabled())
        return;
    if (m_doc->isModified())
        m_recovery.write(m_doc->report());
    else
        m_recovery.remove();
}

// Returns true only when the limits check passes and the save handler accepts the template with
// false for "not save-as". Without a handler, or when it refuses, the document stays modified and
// the recovery copy stays in place. closeEvent uses the result to decide whether to close.
bool ReportDesigner::save()
{
    // What the loader would refuse is not stored: every seat would meet it.
    if (const std::optional<QString> refusal = CheckTemplateLimits(m_doc->report())) {
        Tell(m_prompter, this, QStringLiteral("打印样式无法保存：%1").arg(*refusal), Prompter::Icon::Error);
        return false;
    }
    if (!m_onSave || !m_onSave(m_doc->report(), false))
        return false;
    m_doc->markSaved();
    m_recovery.remove();
    return true;
}

// Writes the template file itself. "plan" becomes "plan.rmf", while a name that already has a
// suffix, such as "plan.txt", is kept.
bool ReportDesigner::saveAs()
{
    const QString chosen = m_options.chooseSaveAsFile
        ? m_options.chooseSaveAsFile()
        : QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), m_doc->report().title,
                                       QStringLiteral("打印模板文件(*.rmf)"));
    if (chosen.isEmpty())
        return false;
    QString path = chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rmf");
    // QSaveFile replaces the target only on commit, so a failed open, save or commit leaves any
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !m_doc->report().save(file) || !file.commit()) {
        Tell(m_prompter, this, QStringLiteral("模板文件保存失败：%1").arg(path), Prompter::Icon::Error);
        return false;
    }
    // The file holds the work now; the caller decides whether its own copy changes too.
    if (m_onSave && m_onSave(m_doc->report(), true)) {
        m_doc->markSaved();
        m_recovery.remove();
    }
    return true;
}

void ReportDesigner::previewReport()
{
    // Without a preview callback there is nothing to run; the action is hidden then as well.
    if (!m_options.preview)
        return;
    // A preview runs the caller's fill and the engine on a design that may
    // be half done; whatever happens there, the work is on disk first.
    if (m_recovery.isEnabled())
        m_recovery.write(m_doc->report());
    m_options.preview(m_doc->report());
}

// Needs a current page and writes the recovery copy first, as preview does. A test-print callback
// from the options takes over the whole job.
void ReportDesigner::testPrint()
{
    ReportPage* page = m_scene->page();
    if (!page)
        return;
    if (m_recovery.isEnabled())
        m_recovery.write(m_doc->report());
    if (m_options.testPrint) {
        m_options.testPrint(*page);
        return;
    }
    // With at least one printer installed, the print dialog picks it, and cancelling ends quietly;
    // a failure shows the text that PrintCalibrationSheet gives back.
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("测试打印"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        QString error;
        if (!PrintCalibrationSheet(*page, printer, &error))
            Tell(m_prompter, this, QStringLiteral("测试页打印失败：%1").arg(error), Prompter::Icon::Error);
        return;
    }
    // No printer on this computer: the sheet goes to a PDF the operator can print elsewhere.
    const QString chosen = m_options.chooseTestPrintFile
        ? m_options.chooseTestPrintFile()
        : QFileDialog::getSaveFileName(this, QStringLiteral("测试打印"), QStringLiteral("测试页.pdf"),
                                       QStringLiteral("PDF 文件 (*.pdf)"));
    if (chosen.isEmpty())
        return;
    QString error;
    // On success the operator is told where the PDF went; otherwise the error text from toPdf is
    // shown as it is.
    if (DesignerTestPrint::toPdf(*page, chosen, &error))
        Tell(m_prompter, this, QStringLiteral("没有可用的打印机，测试页已保存为：%1").arg(chosen));
    else
        Tell(m_prompter, this, error, Prompter::Icon::Error);
}

// Stores the selection's JSON both under the designer's MIME type and as plain text. Pasting into
// a text editor then shows the JSON, and JSON copied as text can be pasted back. The clipboard
// takes ownership of the QMimeData.
void ReportDesigner::copy()
{
    const QList<ReportObject*> selected = m_scene->selectedObjects();
    if (selected.isEmpty())
        return;
    const QByteArray json = m_doc->copyJson(selected);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(ClipboardMime), json);
    mime->setText(QString::fromUtf8(json));
    QApplication::clipboard()->setMimeData(mime);
}

// Copies and then deletes the same selection through the document, so the deletion is one undoable
// step.
void ReportDesigner::cut()
{
    copy();
    m_doc->deleteObjects(m_scene->selectedObjects());
}

// Prefers the designer's MIME data and falls back to the clipboard text. Pasting needs a current
// band; without one, or with no data, nothing happens.
void ReportDesigner::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return;
    QByteArray json = mime->data(QString::fromLatin1(ClipboardMime));
    if (json.isEmpty())
        json = mime->text().toUtf8();
    ReportBand* band = m_scene->currentBand();
    if (json.isEmpty() || !band)
        return;
    // The pasted objects are selected so they can be moved together at once.
    const QList<ReportObject*> pasted = m_doc->pasteJson(json, *band);
    if (!pasted.isEmpty())
        m_scene->selectObjects(pasted);
}

// The target band is the first band on the page bound to the dataset, else the scene's current
// band. Failing both, a new band is added: a page header when no dataset is given, master data
// otherwise. Returns nullptr only when there is no current page.
ReportObject* ReportDesigner::insertField(const QString& text, const QString& dataset)
{
    ReportPage* page = m_scene->page();
    if (!page)
        return nullptr;
    ReportBand* band = nullptr;
    if (!dataset.isEmpty())
        for (const auto& b : page->bands())
            if (b->dataset == dataset) {
                band = b.get();
                break;
            }
    if (!band)
        band = m_scene->currentBand();
    if (!band)
        band = m_doc->addBand(*page, dataset.isEmpty() ? BandKind::PageHeader : BandKind::MasterData);
    // Fields line up from the left along the band's top, the next one after
    // the last; the operator then drags them over the form.
    double x = 0;
    // Only objects at the band's top (top below 1) count. With one at left 10 and width 25 and
    // another at left 40 and width 20, x = max(37, 62) = 62, which leaves a 2-unit gap.
    for (const auto& o : band->objects())
        if (o->top() < 1)
            x = std::max(x, o->left() + o->width() + 2);
    // When a 30-wide field would pass the printable width (page width minus both margins), the row
    // starts again at 0. For example, 210 minus 10 and 10 gives 190, so x = 165 wraps.
    const double width = page->pageSize().width() - page->marginLeft - page->marginRight;
    if (x + 30 > width)
        x = 0;
    const double grid = m_scene->gridSize() > 0 ? m_scene->gridSize() : 1;
    // Rounds x up to the grid, e.g. 62 with a 2.5 grid gives ceil(24.8) * 2.5 = 62.5. A grid of
    // zero or less counts as 1.
    x = std::ceil(x / grid) * grid;
    ReportObject* object = m_doc->insertText(*band, text, QPointF(x, 0), DesignerTexts::action(QStringLiteral("insertField")));
    m_scene->setCurrentBand(band);
    m_scene->selectObjects({object});
    return object;
}

// Reads the whole file and decodes it into a QImage only to test that it is a picture. A missing
// page, an unreadable file or undecodable bytes give a warning and false.
bool ReportDesigner::loadBackground(const QString& file)
{
    ReportPage* page = m_scene->page();
    QFile f(file);
    QImage probe;
    QByteArray data;
    if (page && f.open(QIODevice::ReadOnly)) {
        data = f.readAll();
        probe.loadFromData(data);
    }
    if (!page || probe.isNull()) {
        Tell(m_prompter, this, QStringLiteral("无法读取图片文件：%1").arg(file), Prompter::Icon::Warning);
        return false;
    }
    // The picture is kept in the template, so it travels with it to other computers.
    m_doc->setProperties(*page, {{QStringLiteral("backgroundData"), data},
                                {QStringLiteral("backgroundFile"), QFileInfo(file).fileName()}},
                        DesignerTexts::action(QStringLiteral("background")));
    // Turns the background on so the new picture shows, and checks the shared action to match.
    m_scene->setBackgroundVisible(true);
    action(QStringLiteral("actShowBackground"))->setChecked(true);
    return true;
}

// Only text objects are edited here; anything else is ignored.
void ReportDesigner::editText(ReportObject* object)
{
    auto* text = dynamic_cast<TextObject*>(object);
    if (!text)
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DesignerTextDialog"));
    dialog.setWindowTitle(QStringLiteral("编辑文本 - %1").arg(text->name()));
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QPlainTextEdit(text->text);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(420, 220);
    // Only OK writes the text, as one setProperty call on the document; Cancel leaves the object
    // untouched.
    if (dialog.exec() == QDialog::Accepted)
        m_doc->setProperty(*text, QStringLiteral("text"), edit->toPlainText());
}

// Priority runs: selected objects, then the chosen band when the target is Band and that band is
// on the scene's current page, then the current page. With none of these the panel gets an empty
// list.
void ReportDesigner::updatePanel()
{
    QList<ReportElement*> elements;
    const QList<ReportObject*> selected = m_scene->selectedObjects();
    if (!selected.isEmpty()) {
        for (ReportObject* o : selected)
            elements.append(o);
    } else if (m_panelTarget == PanelTarget::Band && m_panelBand && m_doc->pageOf(m_panelBand) == m_scene->page()) {
        elements.append(m_panelBand);
    } else if (ReportPage* page = m_scene->page()) {
        elements.append(page);
    }
    m_panel->setElements(elements);
}

void ReportDesigner::updateTitle()
{
    const QString title = m_doc->report().title;
    // "[*]" is where Qt shows the modified mark that setWindowModified switches.
    setWindowTitle(title.isEmpty() ? QStringLiteral("报表设计[*]") : QStringLiteral("报表设计 - %1[*]").arg(title));
    setWindowModified(m_doc->isModified());
}

void ReportDesigner::syncPaperSize()
{
    // Needs both the box, which buildMenusAndToolbars creates, and a current page.
    const ReportPage* page = m_scene->page();
    if (!m_paperBox || !page)
        return;
    // Signals are blocked so that setting the index from code raises none of the box's signals.
    const QSignalBlocker quiet(m_paperBox);
    const int found = FindPaperSize(page->paperWidth, page->paperHeight);
    // A size with no standard match selects the last, custom entry.
    m_paperBox->setCurrentIndex(found >= 0 ? found : m_paperBox->count() - 1);
}

void ReportDesigner::applyPaperSize(int index)
{
    ReportPage* page = m_scene->page();
    const QList<PaperSize>& sizes = StandardPaperSizes();
    // An index outside the standard list, which includes the custom entry at index sizes.size(),
    // sets nothing and puts the box back to the page's real size.
    if (!page || index < 0 || index >= sizes.size()) {
        syncPaperSize();
        return;
    }
    // The sheet as the printer feeds it: upright, never turned.
    m_doc->setProperty(*page, QStringLiteral("orientation"), int(Orientation::Portrait));
    m_doc->setProperty(*page, QStringLiteral("paperWidth"), sizes[index].width);
    m_doc->setProperty(*page, QStringLiteral("paperHeight"), sizes[index].height);
    syncPaperSize();
}

// Runs after every document change and selection change, so it also brings the paper box back in
// step with the page.
void ReportDesigner::updateActions()
{
    syncPaperSize();
    // Thresholds: one object for cut, copy, delete and order; two for align and same size; three
    // for even spreading.
    const int n = int(m_scene->selectedObjects().size());
    for (const char* name : {"actCut", "actCopy", "actDelete", "actFront", "actBack"})
        action(QString::fromLatin1(name))->setEnabled(n > 0);
    for (const char* name : {"actAlignLeft", "actAlignHCenter", "actAlignRight", "actAlignTop", "actAlignVCenter",
                             "actAlignBottom", "actSameWidth", "actSameHeight"})
        action(QString::fromLatin1(name))->setEnabled(n > 1);
    for (const char* name : {"actSpreadH", "actSpreadV"})
        action(QString::fromLatin1(name))->setEnabled(n > 2);
    const ReportPage* page = m_scene->page();
    // Clearing the background is enabled only while the current page has one.
    action(QStringLiteral("actClearBackground"))->setEnabled(page && page->hasBackground());
}

void ReportDesigner::rebuildTabs()
{
    // Signals are blocked so that removing, adding and selecting tabs here never runs the
    // currentChanged handler, which would reset the panel to the page.
    const QSignalBlocker block(m_tabs);
    const auto& pages = m_doc->report().pages();
    // Tabs are trimmed from the end, renamed in place, and new ones appended, so the tab at index
    // i always names page i.
    while (m_tabs->count() > int(pages.size()))
        m_tabs->removeTab(m_tabs->count() - 1);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (int(i) < m_tabs->count())
            m_tabs->setTabText(int(i), pages[i]->name);
        else
            m_tabs->addTab(pages[i]->name);
    }
    // Clamps the scene to the last page after pages are removed, e.g. index 3 with 3 pages becomes
    // 2. With no pages left it becomes -1.
    if (m_scene->pageIndex() >= int(pages.size()))
        m_scene->setPageIndex(int(pages.size()) - 1);
    m_tabs->setCurrentIndex(m_scene->pageIndex());
}

// Unsaved changes bring Yes/No/Cancel, with Yes as the default. Cancel, or Yes with a failed save,
// keeps the window open. No closes and discards the changes together with the recovery copy.
void ReportDesigner::closeEvent(QCloseEvent* event)
{
    if (m_doc->isModified()) {
        const Prompter::Answer answer = Ask(m_prompter, this, QStringLiteral("模板已修改，是否保存？"),
                                            Prompter::Icon::Question, Prompter::Buttons::YesNoCancel,
                                            Prompter::Answer::Yes);
        if (answer == Prompter::Answer::Cancel || (answer == Prompter::Answer::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    // Closed on purpose: nothing left to recover.
    m_recovery.remove();
    m_autosaveTimer->stop();
    event->accept();
}

} // namespace qm::report
