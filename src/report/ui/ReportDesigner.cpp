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

constexpr auto ClipboardMime = "application/x-quillmark-report";

// Messages go through the prompter's one entry point, so every box the
// designer shows can be read and answered in tests.
Prompter::Answer Ask(Prompter& prompter, QWidget* parent, const QString& text, Prompter::Icon icon,
                     Prompter::Buttons buttons, Prompter::Answer defaultAnswer = Prompter::Answer::Ok)
{
    Prompter::Message m;
    m.text = text;
    m.caption = QStringLiteral("提示");
    m.icon = icon;
    m.buttons = buttons;
    m.defaultAnswer = defaultAnswer;
    return prompter.ask(parent, m);
}

void Tell(Prompter& prompter, QWidget* parent, const QString& text, Prompter::Icon icon = Prompter::Icon::Information)
{
    Ask(prompter, parent, text, icon, Prompter::Buttons::Ok);
}

} // namespace

ReportDesigner::ReportDesigner(const ReportTemplate& report, Prompter& prompter, SaveHandler onSave,
                               ReportDesignerOptions options, QWidget* parent)
    : QMainWindow(parent),
      prompter_(prompter),
      onSave_(std::move(onSave)),
      options_(std::move(options)),
      recovery_(options_.recoveryFile, options_.recoveryKey.isEmpty() ? report.title : options_.recoveryKey)
{
    setObjectName(QStringLiteral("RMDesigner1"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1200, 800);

    doc_ = new DesignerDocument(report, this);
    scene_ = new DesignerScene(doc_, this);
    view_ = new DesignerView(scene_);
    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("DesignerPageTabs"));
    tabs_->setShape(QTabBar::RoundedSouth);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(tabs_);
    setCentralWidget(central);

    buildDocks();
    buildActions();
    buildMenusAndToolbars();

    positionLabel_ = new QLabel;
    zoomLabel_ = new QLabel;
    statusBar()->addWidget(positionLabel_, 1);
    statusBar()->addPermanentWidget(zoomLabel_);

    connect(doc_, &DesignerDocument::changed, this, [this] {
        tree_->rebuild();
        tree_->showSelection(scene_->selectedObjects());
        rebuildTabs();
        updatePanel();
        updateActions();
    });
    connect(scene_, &DesignerScene::selectionOrderChanged, this, [this] {
        if (!scene_->selectedObjects().isEmpty())
            panelTarget_ = PanelTarget::Selection;
        tree_->showSelection(scene_->selectedObjects());
        updatePanel();
        updateActions();
    });
    connect(scene_, &DesignerScene::bandChosen, this, [this](ReportBand* band) {
        if (scene_->selectedObjects().isEmpty() && band) {
            panelTarget_ = PanelTarget::Band;
            panelBand_ = band;
            updatePanel();
        }
    });
    connect(scene_, &DesignerScene::pointerMoved, this, [this](QPointF p) {
        positionLabel_->setText(QStringLiteral("X：%1 mm   Y：%2 mm").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1));
    });
    connect(scene_, &DesignerScene::objectInserted, this, [this] {
        for (QAction* a : actions_)
            if (a->objectName().startsWith(QLatin1String("actInsert")))
                a->setChecked(false);
    });
    connect(scene_, &DesignerScene::textEditRequested, this, &ReportDesigner::editText);
    connect(view_, &DesignerView::zoomChanged, this,
            [this](double z) { zoomLabel_->setText(QStringLiteral("%1%").arg(qRound(z * 100))); });
    connect(tree_, &DesignerObjectTree::objectsPicked, this, [this](const QList<ReportObject*>& objects) {
        const ReportPage* page = doc_->pageOf(objects.first());
        for (size_t i = 0; i < doc_->report().pages().size(); ++i)
            if (doc_->report().pages()[i].get() == page)
                tabs_->setCurrentIndex(int(i));
        scene_->selectObjects(objects);
    });
    connect(tree_, &DesignerObjectTree::bandPicked, this, [this](ReportBand* band) {
        scene_->selectObjects({});
        panelTarget_ = PanelTarget::Band;
        panelBand_ = band;
        scene_->setCurrentBand(band);
        updatePanel();
    });
    connect(tree_, &DesignerObjectTree::pagePicked, this, [this](ReportPage* page) {
        for (size_t i = 0; i < doc_->report().pages().size(); ++i)
            if (doc_->report().pages()[i].get() == page)
                tabs_->setCurrentIndex(int(i));
        scene_->selectObjects({});
        panelTarget_ = PanelTarget::Page;
        updatePanel();
    });
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            scene_->setPageIndex(index);
        panelTarget_ = PanelTarget::Page;
        updatePanel();
    });
    connect(browser_, &DesignerDataBrowser::insertRequested, this, &ReportDesigner::insertField);

    QUndoStack* undo = doc_->undoStack();
    connect(undo, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    // Every step is written out at once: a crash loses at most the step in hand.
    connect(undo, &QUndoStack::indexChanged, this, [this] { autosave(); });
    autosaveTimer_ = new QTimer(this);
    autosaveTimer_->setInterval(options_.autosaveIntervalMs);
    connect(autosaveTimer_, &QTimer::timeout, this, &ReportDesigner::autosave);
    autosaveTimer_->start();

    rebuildTabs();
    updateTitle();
    updatePanel();
    updateActions();
    view_->setZoom(1.0);
    view_->ensureVisible(QRectF(-10, -10, 1, 1)); // the sheet's top-left corner first
    offerRecovery();
}

ReportDesigner::~ReportDesigner()
{
    // The scene and panels point into the document: take them down first.
    // Taking the document down clears its undo stack; that is no step of the
    // operator's and must not touch the safety copy.
    autosaveTimer_->stop();
    disconnect(doc_->undoStack(), nullptr, this, nullptr);
    disconnect(doc_, nullptr, this, nullptr);
    disconnect(scene_, nullptr, this, nullptr);
    delete view_;
    view_ = nullptr;
    delete scene_;
    scene_ = nullptr;
}

const ReportTemplate& ReportDesigner::report() const
{
    return doc_->report();
}

bool ReportDesigner::isModified() const
{
    return doc_->isModified();
}

QAction* ReportDesigner::action(const QString& name) const
{
    for (QAction* a : actions_)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QAction* ReportDesigner::addAction(const QString& name, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    QMainWindow::addAction(a);
    actions_.append(a);
    return a;
}

void ReportDesigner::buildDocks()
{
    tree_ = new DesignerObjectTree(doc_);
    auto* treeDock = new QDockWidget(QStringLiteral("对象"), this);
    treeDock->setObjectName(QStringLiteral("DesignerObjectDock"));
    treeDock->setWidget(tree_);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);

    browser_ = new DesignerDataBrowser;
    browser_->setData(options_.datasets, options_.variables);
    auto* dataDock = new QDockWidget(QStringLiteral("数据"), this);
    dataDock->setObjectName(QStringLiteral("DesignerDataDock"));
    dataDock->setWidget(browser_);
    addDockWidget(Qt::LeftDockWidgetArea, dataDock);

    panel_ = new DesignerPropertyPanel(doc_);
    auto* propertyDock = new QDockWidget(QStringLiteral("属性"), this);
    propertyDock->setObjectName(QStringLiteral("DesignerPropertyDock"));
    propertyDock->setWidget(panel_);
    addDockWidget(Qt::RightDockWidgetArea, propertyDock);
    resizeDocks({treeDock, propertyDock}, {240, 300}, Qt::Horizontal);
}

void ReportDesigner::buildActions()
{
    QUndoStack* undo = doc_->undoStack();
    connect(addAction(QStringLiteral("actSave"), QStringLiteral("保存"), QKeySequence::Save), &QAction::triggered,
            this, [this] { save(); });
    connect(addAction(QStringLiteral("actSaveAs"), QStringLiteral("另存为"), QKeySequence(QStringLiteral("Ctrl+Shift+S"))),
            &QAction::triggered, this, [this] { saveAs(); });
    QAction* previewAction = addAction(QStringLiteral("actPreview"), QStringLiteral("预览"), Qt::Key_F10);
    previewAction->setVisible(bool(options_.preview));
    connect(previewAction, &QAction::triggered, this, &ReportDesigner::previewReport);
    connect(addAction(QStringLiteral("actTestPrint"), QStringLiteral("测试打印")), &QAction::triggered, this,
            &ReportDesigner::testPrint);
    connect(addAction(QStringLiteral("actClose"), QStringLiteral("关闭")), &QAction::triggered, this,
            &QWidget::close);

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
    connect(addAction(QStringLiteral("actDelete"), QStringLiteral("删除"), QKeySequence::Delete), &QAction::triggered,
            this, [this] { doc_->deleteObjects(scene_->selectedObjects()); });
    connect(addAction(QStringLiteral("actSelectAll"), QStringLiteral("全选"), QKeySequence::SelectAll),
            &QAction::triggered, this, [this] {
                QList<ReportObject*> all;
                if (ReportPage* page = scene_->page())
                    for (const auto& band : page->bands())
                        for (const auto& o : band->objects())
                            all.append(o.get());
                scene_->selectObjects(all);
            });
    connect(addAction(QStringLiteral("actFront"), QStringLiteral("置于顶层")), &QAction::triggered, this,
            [this] { doc_->reorder(scene_->selectedObjects(), true); });
    connect(addAction(QStringLiteral("actBack"), QStringLiteral("置于底层")), &QAction::triggered, this,
            [this] { doc_->reorder(scene_->selectedObjects(), false); });

    auto* insertGroup = new QActionGroup(this);
    insertGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<ObjectKind, const char*> kinds[] = {
        {ObjectKind::Text, "actInsertText"},         {ObjectKind::Picture, "actInsertPicture"},
        {ObjectKind::Line, "actInsertLine"},         {ObjectKind::Rectangle, "actInsertRectangle"},
        {ObjectKind::Barcode, "actInsertBarcode"},   {ObjectKind::CheckBox, "actInsertCheckBox"},
        {ObjectKind::Chart, "actInsertChart"},
    };
    for (const auto& [kind, name] : kinds) {
        QAction* a = addAction(QString::fromLatin1(name), DesignerTexts::kindLabel(toWord(kind)));
        a->setCheckable(true);
        a->setToolTip(QStringLiteral("插入%1：点击页面放置").arg(a->text()));
        insertGroup->addAction(a);
        connect(a, &QAction::toggled, this, [this, kind = kind](bool on) {
            if (on)
                scene_->setInsertKind(kind);
            else if (scene_->insertKind() == kind)
                scene_->setInsertKind(std::nullopt);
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
    for (const auto& [how, name, text] : aligns)
        connect(addAction(QString::fromLatin1(name), text), &QAction::triggered, this,
                [this, how = how] { doc_->align(scene_->selectedObjects(), how); });
    connect(addAction(QStringLiteral("actSpreadH"), QStringLiteral("横向均分")), &QAction::triggered, this,
            [this] { doc_->spread(scene_->selectedObjects(), DesignerSpread::Horizontal); });
    connect(addAction(QStringLiteral("actSpreadV"), QStringLiteral("纵向均分")), &QAction::triggered, this,
            [this] { doc_->spread(scene_->selectedObjects(), DesignerSpread::Vertical); });
    connect(addAction(QStringLiteral("actSameWidth"), QStringLiteral("同宽")), &QAction::triggered, this,
            [this] { doc_->sameSize(scene_->selectedObjects(), DesignerSize::Width); });
    connect(addAction(QStringLiteral("actSameHeight"), QStringLiteral("同高")), &QAction::triggered, this,
            [this] { doc_->sameSize(scene_->selectedObjects(), DesignerSize::Height); });

    connect(addAction(QStringLiteral("actZoomIn"), QStringLiteral("放大"), QKeySequence(QStringLiteral("Ctrl+="))),
            &QAction::triggered, view_, &DesignerView::zoomIn);
    connect(addAction(QStringLiteral("actZoomOut"), QStringLiteral("缩小"), QKeySequence(QStringLiteral("Ctrl+-"))),
            &QAction::triggered, view_, &DesignerView::zoomOut);
    connect(addAction(QStringLiteral("actZoom100"), QStringLiteral("实际大小"), QKeySequence(QStringLiteral("Ctrl+0"))),
            &QAction::triggered, this, [this] { view_->setZoom(1.0); });
    connect(addAction(QStringLiteral("actFitWidth"), QStringLiteral("适合宽度")), &QAction::triggered, view_,
            &DesignerView::fitWidth);
    QAction* snap = addAction(QStringLiteral("actSnapToGrid"), QStringLiteral("网格对齐"));
    snap->setCheckable(true);
    snap->setChecked(scene_->snapToGrid());
    connect(snap, &QAction::toggled, scene_, &DesignerScene::setSnapToGrid);
    QAction* grid = addAction(QStringLiteral("actShowGrid"), QStringLiteral("显示网格"));
    grid->setCheckable(true);
    grid->setChecked(scene_->gridVisible());
    connect(grid, &QAction::toggled, scene_, &DesignerScene::setGridVisible);
    QAction* background = addAction(QStringLiteral("actShowBackground"), QStringLiteral("显示背景图"));
    background->setCheckable(true);
    background->setChecked(scene_->backgroundVisible());
    connect(background, &QAction::toggled, scene_, &DesignerScene::setBackgroundVisible);

    connect(addAction(QStringLiteral("actLoadBackground"), QStringLiteral("载入背景图…")), &QAction::triggered, this,
            [this] {
                const QString file = options_.chooseBackgroundFile
                    ? options_.chooseBackgroundFile()
                    : QFileDialog::getOpenFileName(this, QStringLiteral("载入背景图"), QString(),
                                                   QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)"));
                if (!file.isEmpty())
                    loadBackground(file);
            });
    connect(addAction(QStringLiteral("actClearBackground"), QStringLiteral("清除背景图")), &QAction::triggered, this,
            [this] {
                if (ReportPage* page = scene_->page())
                    doc_->setProperties(*page, {{QStringLiteral("backgroundData"), QByteArray()},
                                                {QStringLiteral("backgroundFile"), QString()}},
                                        QStringLiteral("清除背景图"));
            });
    connect(addAction(QStringLiteral("actAddPage"), QStringLiteral("新增页")), &QAction::triggered, this, [this] {
        doc_->addPage();
        tabs_->setCurrentIndex(tabs_->count() - 1);
    });
    connect(addAction(QStringLiteral("actRemoveBand"), QStringLiteral("删除带区")), &QAction::triggered, this, [this] {
        if (ReportBand* band = scene_->currentBand()) {
            if (!band->objects().empty()
                && Ask(prompter_, this, QStringLiteral("带区“%1”中的对象将一并删除，是否继续？").arg(band->name),
                       Prompter::Icon::Question, Prompter::Buttons::YesNo, Prompter::Answer::No)
                       != Prompter::Answer::Yes)
                return;
            panelTarget_ = PanelTarget::Page;
            doc_->removeBand(band);
        }
    });
    connect(addAction(QStringLiteral("actPageSetup"), QStringLiteral("页面设置")), &QAction::triggered, this, [this] {
        scene_->selectObjects({});
        panelTarget_ = PanelTarget::Page;
        updatePanel();
    });
    for (const QString& word : EnumWords<BandKind>::list()) {
        BandKind kind = BandKind::MasterData;
        fromWord(word, &kind);
        QString name = word;
        name[0] = name[0].toUpper();
        connect(addAction(QStringLiteral("actAddBand") + name, DesignerTexts::bandLabel(word)), &QAction::triggered,
                this, [this, kind] {
                    if (ReportPage* page = scene_->page()) {
                        ReportBand* band = doc_->addBand(*page, kind);
                        scene_->setCurrentBand(band);
                    }
                });
    }
}

void ReportDesigner::buildMenusAndToolbars()
{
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
    QMenu* bands = page->addMenu(QStringLiteral("插入带区"));
    for (QAction* a : actions_)
        if (a->objectName().startsWith(QLatin1String("actAddBand")))
            bands->addAction(a);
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
    auto* gridSize = new QDoubleSpinBox;
    gridSize->setObjectName(QStringLiteral("DesignerGridSize"));
    gridSize->setRange(0.5, 20);
    gridSize->setSingleStep(0.5);
    gridSize->setDecimals(1);
    gridSize->setSuffix(QStringLiteral(" mm"));
    gridSize->setValue(scene_->gridSize());
    connect(gridSize, &QDoubleSpinBox::valueChanged, scene_, &DesignerScene::setGridSize);
    main->addWidget(gridSize);
    main->addWidget(new QLabel(QStringLiteral(" 纸张 ")));
    paperBox_ = new QComboBox;
    paperBox_->setObjectName(QStringLiteral("DesignerPaperSize"));
    for (const PaperSize& size : StandardPaperSizes())
        paperBox_->addItem(size.name);
    paperBox_->addItem(QStringLiteral("自定义"));
    connect(paperBox_, &QComboBox::activated, this, &ReportDesigner::applyPaperSize);
    main->addWidget(paperBox_);
    syncPaperSize();
    add(main, {S, QStringLiteral("actShowBackground"), QStringLiteral("actLoadBackground")});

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

void ReportDesigner::offerRecovery()
{
    QDateTime savedAt;
    std::unique_ptr<ReportTemplate> recovered = recovery_.read(&savedAt);
    if (!recovered)
        return;
    if (recovered->save() == doc_->report().save()) {
        recovery_.remove();
        return;
    }
    const QString when = savedAt.isValid() ? savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
    const QString text = QStringLiteral("发现该模板上次未保存的设计（自动保存于 %1），是否恢复？").arg(when);
    if (Ask(prompter_, this, text, Prompter::Icon::Question, Prompter::Buttons::YesNo, Prompter::Answer::Yes)
        == Prompter::Answer::Yes) {
        doc_->replaceTemplate(*recovered, DesignerTexts::action(QStringLiteral("recover")));
        rebuildTabs();
    } else {
        recovery_.remove();
    }
}

void ReportDesigner::autosave()
{
    if (!recovery_.isEnabled())
        return;
    if (doc_->isModified())
        recovery_.write(doc_->report());
    else
        recovery_.remove();
}

bool ReportDesigner::save()
{
    // What the loader would refuse is not stored: every seat would meet it.
    if (const std::optional<QString> refusal = CheckTemplateLimits(doc_->report())) {
        Tell(prompter_, this, QStringLiteral("打印样式无法保存：%1").arg(*refusal), Prompter::Icon::Error);
        return false;
    }
    if (!onSave_ || !onSave_(doc_->report(), false))
        return false;
    doc_->markSaved();
    recovery_.remove();
    return true;
}

bool ReportDesigner::saveAs()
{
    const QString chosen = options_.chooseSaveAsFile
        ? options_.chooseSaveAsFile()
        : QFileDialog::getSaveFileName(this, QStringLiteral("另存为"), doc_->report().title,
                                       QStringLiteral("打印模板文件(*.rmf)"));
    if (chosen.isEmpty())
        return false;
    QString path = chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rmf");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !doc_->report().save(file) || !file.commit()) {
        Tell(prompter_, this, QStringLiteral("模板文件保存失败：%1").arg(path), Prompter::Icon::Error);
        return false;
    }
    // The file holds the work now; the caller decides whether its own copy changes too.
    if (onSave_ && onSave_(doc_->report(), true)) {
        doc_->markSaved();
        recovery_.remove();
    }
    return true;
}

void ReportDesigner::previewReport()
{
    if (!options_.preview)
        return;
    // A preview runs the caller's fill and the engine on a design that may
    // be half done; whatever happens there, the work is on disk first.
    if (recovery_.isEnabled())
        recovery_.write(doc_->report());
    options_.preview(doc_->report());
}

void ReportDesigner::testPrint()
{
    ReportPage* page = scene_->page();
    if (!page)
        return;
    if (recovery_.isEnabled())
        recovery_.write(doc_->report());
    if (options_.testPrint) {
        options_.testPrint(*page);
        return;
    }
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("测试打印"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        QString error;
        if (!PrintCalibrationSheet(*page, printer, &error))
            Tell(prompter_, this, QStringLiteral("测试页打印失败：%1").arg(error), Prompter::Icon::Error);
        return;
    }
    // No printer on this computer: the sheet goes to a PDF the operator can print elsewhere.
    const QString chosen = options_.chooseTestPrintFile
        ? options_.chooseTestPrintFile()
        : QFileDialog::getSaveFileName(this, QStringLiteral("测试打印"), QStringLiteral("测试页.pdf"),
                                       QStringLiteral("PDF 文件 (*.pdf)"));
    if (chosen.isEmpty())
        return;
    QString error;
    if (DesignerTestPrint::toPdf(*page, chosen, &error))
        Tell(prompter_, this, QStringLiteral("没有可用的打印机，测试页已保存为：%1").arg(chosen));
    else
        Tell(prompter_, this, error, Prompter::Icon::Error);
}

void ReportDesigner::copy()
{
    const QList<ReportObject*> selected = scene_->selectedObjects();
    if (selected.isEmpty())
        return;
    const QByteArray json = doc_->copyJson(selected);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(ClipboardMime), json);
    mime->setText(QString::fromUtf8(json));
    QApplication::clipboard()->setMimeData(mime);
}

void ReportDesigner::cut()
{
    copy();
    doc_->deleteObjects(scene_->selectedObjects());
}

void ReportDesigner::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return;
    QByteArray json = mime->data(QString::fromLatin1(ClipboardMime));
    if (json.isEmpty())
        json = mime->text().toUtf8();
    ReportBand* band = scene_->currentBand();
    if (json.isEmpty() || !band)
        return;
    const QList<ReportObject*> pasted = doc_->pasteJson(json, *band);
    if (!pasted.isEmpty())
        scene_->selectObjects(pasted);
}

ReportObject* ReportDesigner::insertField(const QString& text, const QString& dataset)
{
    ReportPage* page = scene_->page();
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
        band = scene_->currentBand();
    if (!band)
        band = doc_->addBand(*page, dataset.isEmpty() ? BandKind::PageHeader : BandKind::MasterData);
    // Fields line up from the left along the band's top, the next one after
    // the last; the operator then drags them over the form.
    double x = 0;
    for (const auto& o : band->objects())
        if (o->top() < 1)
            x = std::max(x, o->left() + o->width() + 2);
    const double width = page->pageSize().width() - page->marginLeft - page->marginRight;
    if (x + 30 > width)
        x = 0;
    const double grid = scene_->gridSize() > 0 ? scene_->gridSize() : 1;
    x = std::ceil(x / grid) * grid;
    ReportObject* object = doc_->insertText(*band, text, QPointF(x, 0), DesignerTexts::action(QStringLiteral("insertField")));
    scene_->setCurrentBand(band);
    scene_->selectObjects({object});
    return object;
}

bool ReportDesigner::loadBackground(const QString& file)
{
    ReportPage* page = scene_->page();
    QFile f(file);
    QImage probe;
    QByteArray data;
    if (page && f.open(QIODevice::ReadOnly)) {
        data = f.readAll();
        probe.loadFromData(data);
    }
    if (!page || probe.isNull()) {
        Tell(prompter_, this, QStringLiteral("无法读取图片文件：%1").arg(file), Prompter::Icon::Warning);
        return false;
    }
    // The picture is kept in the template, so it travels with it to other computers.
    doc_->setProperties(*page, {{QStringLiteral("backgroundData"), data},
                                {QStringLiteral("backgroundFile"), QFileInfo(file).fileName()}},
                        DesignerTexts::action(QStringLiteral("background")));
    scene_->setBackgroundVisible(true);
    action(QStringLiteral("actShowBackground"))->setChecked(true);
    return true;
}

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
    if (dialog.exec() == QDialog::Accepted)
        doc_->setProperty(*text, QStringLiteral("text"), edit->toPlainText());
}

void ReportDesigner::updatePanel()
{
    QList<ReportElement*> elements;
    const QList<ReportObject*> selected = scene_->selectedObjects();
    if (!selected.isEmpty()) {
        for (ReportObject* o : selected)
            elements.append(o);
    } else if (panelTarget_ == PanelTarget::Band && panelBand_ && doc_->pageOf(panelBand_) == scene_->page()) {
        elements.append(panelBand_);
    } else if (ReportPage* page = scene_->page()) {
        elements.append(page);
    }
    panel_->setElements(elements);
}

void ReportDesigner::updateTitle()
{
    const QString title = doc_->report().title;
    setWindowTitle(title.isEmpty() ? QStringLiteral("报表设计[*]") : QStringLiteral("报表设计 - %1[*]").arg(title));
    setWindowModified(doc_->isModified());
}

void ReportDesigner::syncPaperSize()
{
    const ReportPage* page = scene_->page();
    if (!paperBox_ || !page)
        return;
    const QSignalBlocker quiet(paperBox_);
    const int found = FindPaperSize(page->paperWidth, page->paperHeight);
    paperBox_->setCurrentIndex(found >= 0 ? found : paperBox_->count() - 1);
}

void ReportDesigner::applyPaperSize(int index)
{
    ReportPage* page = scene_->page();
    const QList<PaperSize>& sizes = StandardPaperSizes();
    if (!page || index < 0 || index >= sizes.size()) {
        syncPaperSize();
        return;
    }
    // The sheet as the printer feeds it: upright, never turned.
    doc_->setProperty(*page, QStringLiteral("orientation"), int(Orientation::Portrait));
    doc_->setProperty(*page, QStringLiteral("paperWidth"), sizes[index].width);
    doc_->setProperty(*page, QStringLiteral("paperHeight"), sizes[index].height);
    syncPaperSize();
}

void ReportDesigner::updateActions()
{
    syncPaperSize();
    const int n = int(scene_->selectedObjects().size());
    for (const char* name : {"actCut", "actCopy", "actDelete", "actFront", "actBack"})
        action(QString::fromLatin1(name))->setEnabled(n > 0);
    for (const char* name : {"actAlignLeft", "actAlignHCenter", "actAlignRight", "actAlignTop", "actAlignVCenter",
                             "actAlignBottom", "actSameWidth", "actSameHeight"})
        action(QString::fromLatin1(name))->setEnabled(n > 1);
    for (const char* name : {"actSpreadH", "actSpreadV"})
        action(QString::fromLatin1(name))->setEnabled(n > 2);
    const ReportPage* page = scene_->page();
    action(QStringLiteral("actClearBackground"))->setEnabled(page && page->hasBackground());
}

void ReportDesigner::rebuildTabs()
{
    const QSignalBlocker block(tabs_);
    const auto& pages = doc_->report().pages();
    while (tabs_->count() > int(pages.size()))
        tabs_->removeTab(tabs_->count() - 1);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (int(i) < tabs_->count())
            tabs_->setTabText(int(i), pages[i]->name);
        else
            tabs_->addTab(pages[i]->name);
    }
    if (scene_->pageIndex() >= int(pages.size()))
        scene_->setPageIndex(int(pages.size()) - 1);
    tabs_->setCurrentIndex(scene_->pageIndex());
}

void ReportDesigner::closeEvent(QCloseEvent* event)
{
    if (doc_->isModified()) {
        const Prompter::Answer answer = Ask(prompter_, this, QStringLiteral("模板已修改，是否保存？"),
                                            Prompter::Icon::Question, Prompter::Buttons::YesNoCancel,
                                            Prompter::Answer::Yes);
        if (answer == Prompter::Answer::Cancel || (answer == Prompter::Answer::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    // Closed on purpose: nothing left to recover.
    recovery_.remove();
    autosaveTimer_->stop();
    event->accept();
}

} // namespace qm::report
