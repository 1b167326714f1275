#include "statistics/ui/TFSaleXSD_Report.h"
#include "widgets/WindowPlacement.h"

#include "core/DateDisplay.h"
#include "core/Prompter.h"
#include "notes/NotePeriod.h"
#include "printing/NotePrintData.h"
#include "printing/ui/NotePrinting.h"
#include "report/ReportDataset.h"
#include "security/Services.h"
#include "statistics/StatCharts.h"
#include "statistics/StatQueries.h"
#include "statistics/ui/StatChartView.h"
#include "statistics/ui/StatGrids.h"
#include "statistics/ui/StatQueryRunner.h"
#include "statistics/ui/StatRowsModel.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Settings.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/LazySqlModel.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowActions.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSplitter>
#include <QTabWidget>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

const QString kSection = QStringLiteral("FSaleXSD_Report");
const QString kEmptyMessage = QStringLiteral("表记录为空，操作无效！");

QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x3000));
    return text;
}

bool hasChartCommand(StatView view)
{
    return view == StatView::Customer || view == StatView::Product || view == StatView::Salesman
           || view == StatView::Vehicle || view == StatView::Day || view == StatView::Month;
}

// Views whose "设计" designs the template shown last (table or chart).
bool designsOpenTemplate(StatView view)
{
    return hasChartCommand(view);
}

QDateEdit* dateEdit(QWidget* parent, const QString& name, const QDate& date)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(DateDisplay::shortFormat());
    edit->setDate(date);
    edit->setMinimumWidth(120);
    return edit;
}

QToolBar* smallToolBar(QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

} // namespace

// One view's page: its small tool bar, summary grid, chart and progress.
struct TFSaleXSD_Report::Page {
    StatView view;
    QString caption;
    QWidget* widget = nullptr;
    QSplitter* splitter = nullptr;
    DataGrid* grid = nullptr;
    StatRowsModel* model = nullptr;
    StatChartView* chart = nullptr;
    QProgressBar* progress = nullptr;
    QList<StatColumn> columns;
    int ticket = 0;      // the summary being read for this page; 0: none
    bool quiet = false;  // row changes do not refill the detail
    QString openTemplate; // the list template of the last preview, print or chart
};

TFSaleXSD_Report::TFSaleXSD_Report(Services& services, QWidget* parent, NotePrinting* printing)
    : QWidget(parent, Qt::Window), m_services(services), m_printing(printing), m_lists(printing)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("送货报表统计"));
    // Grid, chart, notes list and details side by side: as much of the
    // screen as a statistic can use.
    resize(WithinScreen(this, QSize(1600, 1000)));
    m_layouts = std::make_unique<GridLayoutStore>(services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    m_runner = new StatQueryRunner(services.store().connectionSettings(), services.store().folder().salesDb(), this);
    connect(m_runner, &StatQueryRunner::finished, this, &TFSaleXSD_Report::summaryArrived);
    SafetyNet::run(services.prompter(), this, [&] { m_visibility = CostVisibility::fromSettings(Settings(services.db())); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    buildToolBar(this);
    buildRangePanel(this);
    layout->addWidget(findChild<QToolBar*>(QStringLiteral("ToolBar1")));
    layout->addWidget(m_rangeBox);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    m_tabs = new QTabWidget(split);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    split->addWidget(m_tabs);

    m_detailPane = new QGroupBox(QStringLiteral("送货明细列表"), split);
    m_detailPane->setObjectName(QStringLiteral("pnlDetail"));
    auto* detailLayout = new QVBoxLayout(m_detailPane);
    detailLayout->setContentsMargins(4, 4, 4, 4);
    m_detailModel = new LazySqlModel(services.db(), this);
    m_detailGrid = new DataGrid(m_detailPane);
    m_detailGrid->setObjectName(QStringLiteral("DBGridEhMx"));
    SetUpStatGrid(*m_detailGrid, *m_detailModel, DetailColumns(), m_visibility, services.settings());
    detailLayout->addWidget(m_detailGrid);
    split->addWidget(m_detailPane);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    buildPages();
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index < 0 || index >= m_pages.size())
            return;
        // Showing a view closes the list template opened last.
        for (Page* p : std::as_const(m_pages))
            p->openTemplate.clear();
        updatePanes();
        if (m_shownOnce && !m_switchingQuietly)
            runView(m_pages.at(index)->view);
    });

    m_layouts->attachLayoutMenu(*m_detailGrid, kSection);
    m_layouts->attachLayoutMenu(*m_notesGrid, kSection);
    for (Page* p : std::as_const(m_pages))
        m_layouts->attachLayoutMenu(*p->grid, kSection);
    restoreLayouts();
    updatePanes();
}

TFSaleXSD_Report::~TFSaleXSD_Report()
{
    // Summaries still being read end first: their connections close on
    // their own threads, and no row arrives for a page that is gone.
    delete m_runner;
    m_runner = nullptr;
    qDeleteAll(m_pages);
}

// ------------------------------------------------------------------ building

void TFSaleXSD_Report::buildRangePanel(QWidget* parent)
{
    m_rangeBox = new QGroupBox(QStringLiteral("统计范围"), parent);
    m_rangeBox->setObjectName(QStringLiteral("gbRange"));
    auto* h = new QHBoxLayout(m_rangeBox);
    m_rangeLabel = new QLabel(QStringLiteral("送货日期："), m_rangeBox);
    m_rangeLabel->setObjectName(QStringLiteral("lblRange"));
    // The range opens on the current year.
    const DateRange year = PeriodRange(NotePeriod::ThisYear);
    m_from = dateEdit(m_rangeBox, QStringLiteral("dtpFrom"), year.from);
    m_to = dateEdit(m_rangeBox, QStringLiteral("dtpTo"), year.to);
    m_rangeLabel->setBuddy(m_from);
    auto* button = new QToolButton(m_rangeBox);
    button->setObjectName(QStringLiteral("btnPeriod"));
    button->setText(QStringLiteral("时段选择"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("pmPeriod"));
    m_periods = new QActionGroup(menu);
    m_periods->setObjectName(QStringLiteral("agPeriod"));
    m_periods->setExclusive(true);
    for (NotePeriod p : AllNotePeriods()) {
        if (p == NotePeriod::All)
            continue; // a statistic always covers a period
        QAction* item = menu->addAction(NotePeriodCaption(p));
        item->setCheckable(true);
        m_periods->addAction(item);
        m_periodItems.insert(int(p), item);
        connect(item, &QAction::triggered, this, [this, p] {
            SafetyNet::run(m_services.prompter(), this, [&] { choosePeriod(p); });
        });
    }
    button->setMenu(menu);

    m_printed = new QCheckBox(QStringLiteral("已打印"), m_rangeBox);
    m_printed->setObjectName(QStringLiteral("chkPrinted"));
    m_signed = new QCheckBox(QStringLiteral("已签回"), m_rangeBox);
    m_signed->setObjectName(QStringLiteral("chkSigned"));
    m_paid = new QCheckBox(QStringLiteral("已收款"), m_rangeBox);
    m_paid->setObjectName(QStringLiteral("chkPaid"));
    for (QCheckBox* box : {m_printed, m_signed, m_paid}) {
        // At most one box is ticked; each click runs the statistics again.
        connect(box, &QCheckBox::clicked, this, [this, box] { statusClicked(box); });
    }

    h->addWidget(m_rangeLabel);
    h->addWidget(m_from);
    h->addWidget(new QLabel(QStringLiteral("至"), m_rangeBox));
    h->addWidget(m_to);
    h->addWidget(button);
    h->addSpacing(24);
    h->addWidget(m_printed);
    h->addWidget(m_signed);
    h->addWidget(m_paid);
    h->addStretch(1);
}

void TFSaleXSD_Report::buildToolBar(QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Prompter& prompter = m_services.prompter();
    auto add = [&](const WindowActionSpec& spec, std::function<void()> run) {
        QAction* a = AddWindowAction(this, prompter, spec, std::move(run));
        bar->addAction(a);
        return a;
    };
    add({"act_Run", QStringLiteral("统计(F1)"), Qt::Key_F1, QStyle::SP_BrowserReload}, [this] { runCurrentView(); });
    add({"act_Find", QStringLiteral("查找(F2)"), Qt::Key_F2, QStyle::SP_FileDialogContentsView},
        [this] { m_detailGrid->showFindDialog(); });
    add({"act_Filter", QStringLiteral("过滤(F3)"), Qt::Key_F3, QStyle::SP_FileDialogListView},
        [this] { m_detailGrid->showFilterDialog(); });
    bar->addSeparator();
    QAction* exportAction =
        add({"act_Export", QStringLiteral("导出(F9)"), Qt::Key_F9, QStyle::SP_DialogSaveButton}, [this] { exportDetail(); });
    auto* exportMenu = new QMenu(this);
    QAction* exportAll = exportMenu->addAction(QStringLiteral("导出送货明细列表(全部客户)"));
    exportAll->setObjectName(QStringLiteral("act_ExportAll"));
    connect(exportAll, &QAction::triggered, this, SafetyNet::guarded(prompter, this, [this] { exportAllDetails(); }));
    exportAction->setMenu(exportMenu);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(exportAction)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    add({"act_Preview", QStringLiteral("预览(F10)"), Qt::Key_F10, QStyle::SP_FileDialogInfoView},
        [this] { printStatement(true, false); });
    add({"act_Print", QStringLiteral("打印(F11)"), Qt::Key_F11, QStyle::SP_FileIcon},
        [this] { printStatement(false, false); });
    m_choosePreview = add({"act_ChoosePreview", QStringLiteral("选择格式预览"), QKeySequence(Qt::CTRL | Qt::Key_F2),
                           QStyle::SP_FileDialogDetailedView},
                          [this] { printStatement(true, true); });
    m_choosePrint = add({"act_ChoosePrint", QStringLiteral("选择格式打印"), QKeySequence(Qt::CTRL | Qt::Key_F12),
                         QStyle::SP_FileDialogDetailedView},
                        [this] { printStatement(false, true); });
    add({"act_BatchStatements", QStringLiteral("批量打印对账单"), QKeySequence(Qt::CTRL | Qt::Key_P),
         QStyle::SP_FileDialogListView},
        [this] {
            if (m_batchStatements)
                m_batchStatements(this);
            else
                m_services.prompter().inform(this, NotYetOpenMessage(QStringLiteral("批量打印对账单")));
        });
    bar->addSeparator();
    add({"act_Close", QStringLiteral("返回(Esc)"), Qt::Key_Escape, QStyle::SP_DialogCloseButton}, [this] { close(); });

    // The chosen-format commands are for firms that keep several statement formats.
    const bool oneFormat = m_services.settings().value(1082) != QLatin1String("N");
    m_choosePreview->setVisible(!oneFormat);
    m_choosePrint->setVisible(!oneFormat);
}

void TFSaleXSD_Report::buildPages()
{
    for (StatView view : AllStatViews())
        buildPage(view);
}

void TFSaleXSD_Report::buildPage(StatView view)
{
    const StatViewInfo& info = StatViewInfoOf(view);
    auto* p = new Page;
    p->view = view;
    p->caption = info.caption;
    const int number = int(m_pages.size()) + 1;
    m_pages.append(p);

    p->widget = new QWidget(m_tabs);
    p->widget->setObjectName(QStringLiteral("TabSheet%1").arg(number));
    auto* v = new QVBoxLayout(p->widget);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);

    auto* bar = smallToolBar(p->widget);
    bar->setObjectName(QStringLiteral("ToolBarView%1").arg(number));
    Prompter& prompter = m_services.prompter();
    auto add = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, std::function<void()> run) {
        QAction* a = bar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, SafetyNet::guarded(prompter, this, std::move(run)));
        return a;
    };
    add("act_ViewFind", QStringLiteral("查找"), QStyle::SP_FileDialogContentsView, [p] { p->grid->showFindDialog(); });
    add("act_ViewFilter", QStringLiteral("过滤"), QStyle::SP_FileDialogListView, [p] { p->grid->showFilterDialog(); });
    add("act_ViewExport", QStringLiteral("导出"), QStyle::SP_DialogSaveButton, [this, p] {
        ExportGridToSpreadsheet(m_services, *p->grid, p->caption, windowTitle(), true, true, m_exportChooser,
                                exportConditions());
    });
    add("act_ViewPreview", QStringLiteral("预览"), QStyle::SP_FileDialogInfoView,
        [this, view] { printView(view, QStringLiteral("preview")); });
    add("act_ViewPrint", QStringLiteral("打印"), QStyle::SP_FileIcon, [this, view] { printView(view, QStringLiteral("print")); });
    add("act_ViewDesign", QStringLiteral("设计"), QStyle::SP_FileDialogDetailedView,
        [this, view] { printView(view, QStringLiteral("design")); });
    if (hasChartCommand(view))
        add("act_ViewChart", QStringLiteral("图形"), QStyle::SP_ComputerIcon,
            [this, view] { printView(view, QStringLiteral("chart")); });
    v->addWidget(bar);

    p->progress = new QProgressBar(p->widget);
    p->progress->setObjectName(QStringLiteral("pbReading"));
    p->progress->setRange(0, 0); // how long a summary takes is not known ahead
    p->progress->setFormat(QStringLiteral("正在统计，请稍候……"));
    p->progress->setTextVisible(true);
    p->progress->setAlignment(Qt::AlignCenter);
    p->progress->hide();
    v->addWidget(p->progress);

    p->splitter = new QSplitter(Qt::Horizontal, p->widget);
    p->model = new StatRowsModel(this);
    p->grid = new DataGrid(p->splitter);
    p->grid->setObjectName(QStringLiteral("DBGridEh%1").arg(number));
    p->columns = SummaryColumns(view);
    SetUpStatGrid(*p->grid, *p->model, p->columns, m_visibility, m_services.settings());
    p->splitter->addWidget(p->grid);
    if (int(view) < int(StatView::CustomerStatus)) { // views 1 to 8 have a chart
        p->chart = new StatChartView(p->splitter);
        p->chart->setObjectName(QStringLiteral("Chart%1").arg(number));
        p->splitter->addWidget(p->chart);
    }
    if (view == StatView::Customer) {
        // View 1 lists the notes of the current customer beside its summary.
        auto* box = new QGroupBox(QStringLiteral("单据列表"), p->splitter);
        box->setObjectName(QStringLiteral("pnlNotes"));
        m_notesPane = box;
        auto* nv = new QVBoxLayout(box);
        nv->setContentsMargins(2, 2, 2, 2);
        auto* nbar = smallToolBar(box);
        nbar->setObjectName(QStringLiteral("ToolBarNotes"));
        auto nadd = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, std::function<void()> run) {
            QAction* a = nbar->addAction(style()->standardIcon(icon), text);
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, SafetyNet::guarded(prompter, this, std::move(run)));
        };
        nadd("act_NotesFind", QStringLiteral("查找"), QStyle::SP_FileDialogContentsView, [this] { m_notesGrid->showFindDialog(); });
        nadd("act_NotesFilter", QStringLiteral("过滤"), QStyle::SP_FileDialogListView, [this] { m_notesGrid->showFilterDialog(); });
        nadd("act_NotesExport", QStringLiteral("导出"), QStyle::SP_DialogSaveButton, [this] {
            ExportGridToSpreadsheet(m_services, *m_notesGrid, QStringLiteral("单据列表"), windowTitle(), true, true,
                                    m_exportChooser, exportConditions());
        });
        nadd("act_NotesPreview", QStringLiteral("预览"), QStyle::SP_FileDialogInfoView,
             [this] { printNotesList(QStringLiteral("preview")); });
        nadd("act_NotesPrint", QStringLiteral("打印"), QStyle::SP_FileIcon, [this] { printNotesList(QStringLiteral("print")); });
        nadd("act_NotesDesign", QStringLiteral("设计"), QStyle::SP_FileDialogDetailedView,
             [this] { printNotesList(QStringLiteral("design")); });
        nv->addWidget(nbar);
        m_notesModel = new LazySqlModel(m_services.db(), this);
        m_notesGrid = new DataGrid(box);
        m_notesGrid->setObjectName(QStringLiteral("DBGridEhCode"));
        m_notesGrid->setKeyField(QStringLiteral("code"));
        SetUpStatGrid(*m_notesGrid, *m_notesModel, NotesListColumns(), m_visibility, m_services.settings());
        nv->addWidget(m_notesGrid);
        p->splitter->addWidget(box);
        connect(m_notesGrid, &DataGrid::currentRowChanged, this,
                SafetyNet::guarded(prompter, this, [this] { noteRowChanged(); }));
    }
    p->splitter->setStretchFactor(0, 3);
    for (int i = 1; i < p->splitter->count(); ++i)
        p->splitter->setStretchFactor(i, 2);
    v->addWidget(p->splitter, 1);

    connect(p->grid, &DataGrid::currentRowChanged, this,
            SafetyNet::guarded(prompter, this, [this, view] { summaryRowChanged(view); }));
    m_tabs->addTab(p->widget, p->caption);
}

TFSaleXSD_Report::Page& TFSaleXSD_Report::page(StatView view) const
{
    return *m_pages.at(int(view));
}

// ------------------------------------------------------------------ access

StatView TFSaleXSD_Report::currentView() const
{
    const int i = m_tabs->currentIndex();
    return i >= 0 && i < m_pages.size() ? m_pages.at(i)->view : StatView::Customer;
}

void TFSaleXSD_Report::showView(StatView view)
{
    const int index = int(view);
    if (m_tabs->currentIndex() == index)
        runView(view);
    else
        m_tabs->setCurrentIndex(index);
}

DataGrid* TFSaleXSD_Report::summaryGrid(StatView view) const
{
    return page(view).grid;
}

StatRowsModel* TFSaleXSD_Report::summaryModel(StatView view) const
{
    return page(view).model;
}

StatChartView* TFSaleXSD_Report::chart(StatView view) const
{
    return page(view).chart;
}

QString TFSaleXSD_Report::viewCaption(StatView view) const
{
    return page(view).caption;
}

bool TFSaleXSD_Report::isReading(StatView view) const
{
    return page(view).ticket != 0;
}

QDate TFSaleXSD_Report::rangeFrom() const
{
    return m_from->date();
}

QDate TFSaleXSD_Report::rangeTo() const
{
    return m_to->date();
}

void TFSaleXSD_Report::setRange(const QDate& from, const QDate& to)
{
    m_from->setDate(from);
    m_to->setDate(to);
}

ReportCondition TFSaleXSD_Report::condition() const
{
    ReportCondition c;
    c.from = m_from->date();
    c.to = m_to->date();
    if (m_printed->isChecked())
        c.status = ReportStatus::Printed;
    else if (m_signed->isChecked())
        c.status = ReportStatus::Signed;
    else if (m_paid->isChecked())
        c.status = ReportStatus::Paid;
    const OperatorSession& op = m_services.operatorSession();
    if (op.lookSelf)
        c.ownNotesOf = op.name;
    return c;
}

void TFSaleXSD_Report::choosePeriod(NotePeriod period, const QDate& today)
{
    if (QAction* item = m_periodItems.value(int(period)))
        item->setChecked(true);
    const DateRange range = PeriodRange(period, today);
    setRange(range.from, range.to);
    runCurrentView();
}

void TFSaleXSD_Report::statusClicked(QCheckBox* box)
{
    // Clicking toggled the box already; the others are cleared so at most
    // one status counts.
    for (QCheckBox* other : {m_printed, m_signed, m_paid})
        if (other != box)
            other->setChecked(false);
    SafetyNet::run(m_services.prompter(), this, [&] { runCurrentView(); });
}

void TFSaleXSD_Report::waitForSummaries()
{
    m_runner->waitForAll();
}

// ------------------------------------------------------------------ showing

void TFSaleXSD_Report::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    SafetyNet::run(m_services.prompter(), this, [&] {
        applyWords();
        applyCostVisibility();
        runCurrentView();
    });
}

void TFSaleXSD_Report::applyCostVisibility()
{
    // The columns were withheld as the grids were set up; the charts drop
    // the series the operator may not see as they are drawn.
    for (Page* p : std::as_const(m_pages))
        for (const StatColumn& c : p->columns)
            p->grid->setColumnWithheld(c.column.field, !m_visibility.shows(c.cost));
}

void TFSaleXSD_Report::applyWords()
{
    const FieldWords& words = m_services.words();
    auto word = [&](int i) { return withoutBlanks(words.customWord(i)); };
    auto retitle = [](DataGrid* grid, const QString& field, const QString& title) {
        if (grid && grid->hasColumn(field))
            grid->setColumnTitle(field, title);
    };
    auto replaceIn = [](DataGrid* grid, const QString& field, const QString& from, const QString& to) {
        if (!grid)
            return;
        const int c = grid->columnOf(field);
        if (c >= 0)
            grid->setColumnTitle(field, grid->columnTitle(c).replace(from, to));
    };
    auto recaption = [this](StatView view, const QString& caption) {
        Page& p = page(view);
        p.caption = caption;
        m_tabs->setTabText(int(view), caption);
    };
    DataGrid* const detail = m_detailGrid;
    DataGrid* const notes = m_notesGrid;
    const auto grid = [this](StatView v) { return page(v).grid; };

    if (const QString w = word(1); !w.isEmpty()) {
        replaceIn(notes, QStringLiteral("code"), QStringLiteral("送货"), w);
        replaceIn(detail, QStringLiteral("mainform"), QStringLiteral("送货"), w);
    }
    if (const QString w = word(3); !w.isEmpty()) {
        recaption(StatView::Customer, w + QStringLiteral("销售汇总表"));
        replaceIn(detail, QStringLiteral("tel"), QStringLiteral("客户"), w);
    }
    if (const QString w = word(4); !w.isEmpty()) {
        retitle(grid(StatView::Customer), QStringLiteral("clientcode"), w);
        retitle(detail, QStringLiteral("clientcode"), w);
    }
    if (const QString w = word(5); !w.isEmpty()) {
        for (DataGrid* g : {grid(StatView::Customer), notes, detail})
            retitle(g, QStringLiteral("clientname"), w);
        retitle(grid(StatView::CustomerMonths), QStringLiteral("客户名称"), w);
    }
    if (const QString w = word(6); !w.isEmpty())
        retitle(detail, QStringLiteral("address"), w);
    if (const QString w = word(7); !w.isEmpty()) {
        retitle(detail, QStringLiteral("carnumber"), w);
        retitle(grid(StatView::Vehicle), QStringLiteral("carnumber"), w);
        recaption(StatView::Vehicle, w + QStringLiteral("汇总表"));
    }
    if (const QString w = word(8); !w.isEmpty()) {
        m_rangeLabel->setText(w + QStringLiteral("："));
        retitle(notes, QStringLiteral("orderdate"), w);
        retitle(detail, QStringLiteral("orderdate"), w);
    }
    if (const QString w = word(9); !w.isEmpty())
        retitle(detail, QStringLiteral("contractno"), w);
    if (const QString w = word(10); !w.isEmpty()) {
        recaption(StatView::Salesman, w + QStringLiteral("业绩汇总表"));
        recaption(StatView::SalesmanMonths, w + QStringLiteral("年度汇总表"));
        retitle(grid(StatView::Salesman), QStringLiteral("handman"), w);
        retitle(detail, QStringLiteral("handman"), w);
        retitle(grid(StatView::SalesmanMonths), QStringLiteral("业务员"), w);
    }
    if (const QString w = word(11); !w.isEmpty())
        recaption(StatView::Product, w + QStringLiteral("销售汇总表"));
    const QList<QPair<int, QString>> productWords = {{12, QStringLiteral("itemcode")}, {13, QStringLiteral("itemname")},
                                                     {14, QStringLiteral("spec")},     {15, QStringLiteral("unit")},
                                                     {25, QStringLiteral("color")}};
    for (const auto& [i, field] : productWords)
        if (const QString w = word(i); !w.isEmpty()) {
            retitle(grid(StatView::Product), field, w);
            retitle(detail, field, w);
        }
    if (const QString w = word(16); !w.isEmpty()) {
        retitle(grid(StatView::Product), QStringLiteral("zddsl"), w);
        retitle(detail, QStringLiteral("countt"), w);
    }
    const QList<QPair<int, QString>> detailWords = {
        {17, QStringLiteral("price")},      {27, QStringLiteral("zk")},         {33, QStringLiteral("cbj")},
        {34, QStringLiteral("cb")},         {35, QStringLiteral("lr")},         {19, QStringLiteral("b.bz")},
        {23, QStringLiteral("a.bz")},       {21, QStringLiteral("dyman")},      {22, QStringLiteral("dyrq")},
        {24, QStringLiteral("orderno")},    {36, QStringLiteral("postname")},   {37, QStringLiteral("typename")},
        {39, QStringLiteral("unitweight")}, {40, QStringLiteral("weight")},     {28, QStringLiteral("custom1")},
        {29, QStringLiteral("custom2")},    {30, QStringLiteral("custom3")},    {31, QStringLiteral("custom4")},
        {32, QStringLiteral("custom5")}};
    for (const auto& [i, field] : detailWords)
        if (const QString w = word(i); !w.isEmpty())
            retitle(detail, field, w);
    if (const QString w = word(26); !w.isEmpty()) {
        retitle(detail, QStringLiteral("payment"), w);
        retitle(notes, QStringLiteral("payment"), w);
    }
}

void TFSaleXSD_Report::updatePanes()
{
    const StatView view = currentView();
    if (m_notesPane)
        m_notesPane->setVisible(view == StatView::Customer);
    m_detailPane->setVisible(StatViewInfoOf(view).hasDetail);
}

// ------------------------------------------------------------------ running

void TFSaleXSD_Report::runCurrentView()
{
    runView(currentView());
}

void TFSaleXSD_Report::runView(StatView view)
{
    Page& p = page(view);
    const StatQuery q = SummaryQuery(m_services.db().dialect(), view, condition());
    p.ticket = m_runner->start(q.sql, q.params);
    const int ticket = p.ticket;
    QTimer::singleShot(kProgressDelayMs, p.widget, [this, view, ticket] {
        Page& later = page(view);
        if (later.ticket == ticket)
            showProgress(later);
    });
}

void TFSaleXSD_Report::showProgress(Page& p)
{
    p.progress->show();
}

void TFSaleXSD_Report::summaryArrived(int ticket, const QList<QVariantMap>& rows, const QString& error)
{
    for (Page* p : std::as_const(m_pages)) {
        if (p->ticket != ticket)
            continue; // an older run of a page read again since
        p->ticket = 0;
        p->progress->hide();
        if (!error.isEmpty()) {
            m_services.prompter().error(this, error);
            return;
        }
        SafetyNet::run(m_services.prompter(), this, [&] { showSummary(*p, rows); });
        return;
    }
}

void TFSaleXSD_Report::showSummary(Page& p, const QList<QVariantMap>& rows)
{
    // The rows go in without refilling the detail row by row; the detail is
    // read once for the row that ends up current.
    p.quiet = true;
    p.model->setRows(rows);
    FillSummaryFooter(*p.grid, *p.model, p.columns);
    if (p.chart) {
        StatChartData data = VisibleChartData(ChartDataOf(p.view, p.model->shownRows()), m_visibility);
        data.title = p.caption; // the firm's words rename the view's caption
        p.chart->showData(data);
    }
    if (p.model->rowCount() > 0)
        p.grid->setCurrentRow(0);
    p.quiet = false;
    if (p.view == currentView()) {
        if (isVisible())
            p.grid->setFocus();
        summaryRowChanged(p.view);
    }
}

void TFSaleXSD_Report::summaryRowChanged(StatView view)
{
    Page& p = page(view);
    if (p.quiet || view != currentView() || !StatViewInfoOf(view).hasDetail)
        return;
    if (view == StatView::Customer)
        refreshNotesList();
    refreshDetail(view);
}

void TFSaleXSD_Report::refreshNotesList()
{
    Page& p = page(StatView::Customer);
    const int row = p.grid->currentRow();
    const QString code = row >= 0 ? p.model->rowValue(row, QStringLiteral("clientcode")).toString() : QString();
    const StatQuery q = NotesListQuery(m_services.db().dialect(), condition(), code);
    // The notes list is refilled without each of its rows refilling the detail.
    QSignalBlocker block(m_notesGrid);
    m_notesModel->setQuery(q.sql, q.params);
    FillFooterFromDatabase(*m_notesGrid, m_services.db(), NotesListColumns(), q.sql, q.params);
}

void TFSaleXSD_Report::noteRowChanged()
{
    if (currentView() != StatView::Customer || page(StatView::Customer).quiet)
        return;
    const int row = m_notesGrid->currentRow();
    if (row < 0)
        return;
    const QString code = m_notesGrid->rowValue(row, QStringLiteral("code")).toString();
    const StatQuery q = NoteLinesQuery(m_services.db().dialect(), condition(), code);
    setDetail(q.sql, q.params);
}

void TFSaleXSD_Report::refreshDetail(StatView view)
{
    Page& p = page(view);
    const int row = p.grid->currentRow();
    const QVariantMap summaryRow = row >= 0 ? p.model->row(row) : QVariantMap();
    const StatQuery q = DetailQuery(m_services.db().dialect(), view, condition(), summaryRow);
    setDetail(q.sql, q.params);
}

void TFSaleXSD_Report::setDetail(const QString& sql, const QVariantList& params)
{
    m_detailModel->setQuery(sql, params);
    FillFooterFromDatabase(*m_detailGrid, m_services.db(), DetailColumns(), sql, params);
}

// ------------------------------------------------------------------ export

QStringList TFSaleXSD_Report::exportConditions() const
{
    // An exported sheet is read away from the window: it says which notes it counts.
    const ReportCondition c = condition();
    QString notes;
    switch (c.status) {
    case ReportStatus::Printed: notes = QStringLiteral("已打印的单据（含作废单）"); break;
    case ReportStatus::Signed: notes = QStringLiteral("已签回的单据（含作废单）"); break;
    case ReportStatus::Paid: notes = QStringLiteral("已收款的单据（含作废单）"); break;
    case ReportStatus::Any: notes = QStringLiteral("全部单据（不含作废单）"); break;
    }
    if (!c.ownNotesOf.isEmpty())
        notes += QStringLiteral("，只含%1制作的单据").arg(c.ownNotesOf);
    return {QStringLiteral("统计期间：%1 至 %2").arg(DateDisplay::date(c.from), DateDisplay::date(c.to)),
            QStringLiteral("统计条件：") + notes};
}

void TFSaleXSD_Report::exportDetail()
{
    const StatView view = currentView();
    if (!StatViewInfoOf(view).hasDetail) {
        m_services.prompter().inform(this, QStringLiteral("当前没有明细记录可导出！"));
        return;
    }
    const Page& p = page(view);
    const int row = p.grid->currentRow();
    const QString key = row >= 0 ? SummaryRowKey(view, p.model->row(row)) : QString();
    const QString title = QStringLiteral("送货明细列表(") + p.caption + QLatin1Char('_') + key + QLatin1Char(')');
    ExportGridToSpreadsheet(m_services, *m_detailGrid, title, windowTitle(), true, true, m_exportChooser,
                            exportConditions());
}

void TFSaleXSD_Report::exportAllDetails()
{
    // A grid of its own with the detail's columns over every customer's lines.
    DataGrid grid(this);
    grid.setObjectName(QStringLiteral("DBGridEhAll"));
    grid.hide();
    LazySqlModel model(m_services.db());
    SetUpStatGrid(grid, model, DetailColumns(), m_visibility, m_services.settings());
    const StatQuery q = AllDetailsQuery(m_services.db().dialect(), condition());
    model.setQuery(q.sql, q.params);
    FillFooterFromDatabase(grid, m_services.db(), DetailColumns(), q.sql, q.params);
    ExportGridToSpreadsheet(m_services, grid, QStringLiteral("送货明细列表") + QStringLiteral("(所有客户)"), windowTitle(),
                            true, true, m_exportChooser, exportConditions());
}

// ------------------------------------------------------------------ printing

void TFSaleXSD_Report::printView(StatView view, const QString& how)
{
    Page& p = page(view);
    if (p.model->rowCount() == 0) {
        m_services.prompter().inform(this, kEmptyMessage);
        return;
    }
    const StatViewInfo& info = StatViewInfoOf(view);
    QString code = info.tableTemplate;
    QString title = p.caption;
    if (how == QLatin1String("chart")) {
        code = info.chartTemplate;
        title = p.caption + QStringLiteral("(图形)");
    } else if (how == QLatin1String("design") && designsOpenTemplate(view) && !p.openTemplate.isEmpty()) {
        code = p.openTemplate;
        if (code == info.chartTemplate)
            title = p.caption + QStringLiteral("(图形)");
    }
    if (!m_lists) {
        m_services.prompter().inform(this, NotYetOpenMessage(title));
        return;
    }
    const StatQuery q = SummaryQuery(m_services.db().dialect(), view, condition());
    ListPrintJob job;
    job.code = code;
    job.datasetName = info.dataset;
    job.sql = q.sql;
    job.params = q.params;
    job.logSubject = QLatin1Char('[') + title + QLatin1Char(']');
    job.variables = {{QStringLiteral("开始时间"), DateDisplay::date(rangeFrom())},
                     {QStringLiteral("截止时间"), DateDisplay::date(rangeTo())},
                     {QStringLiteral("制单人"), m_services.operatorSession().name}};
    if (how == QLatin1String("design")) {
        m_lists->designList(this, job);
        return;
    }
    p.openTemplate = code;
    m_lists->printList(this, job, how != QLatin1String("print"));
}

void TFSaleXSD_Report::printNotesList(const QString& how)
{
    if (m_notesModel->rowCount() == 0) {
        m_services.prompter().inform(this, kEmptyMessage);
        return;
    }
    const QString title = QStringLiteral("单据列表");
    if (!m_lists) {
        m_services.prompter().inform(this, NotYetOpenMessage(title));
        return;
    }
    const Page& p = page(StatView::Customer);
    const int row = p.grid->currentRow();
    const QString code = row >= 0 ? p.model->rowValue(row, QStringLiteral("clientcode")).toString() : QString();
    const StatQuery q = NotesListQuery(m_services.db().dialect(), condition(), code);
    ListPrintJob job;
    job.code = NotesListTemplate();
    job.datasetName = NotesListDataset();
    job.sql = q.sql;
    job.params = q.params;
    job.logSubject = QLatin1Char('[') + title + QLatin1Char(']');
    job.variables = {{QStringLiteral("开始时间"), DateDisplay::date(rangeFrom())},
                     {QStringLiteral("截止时间"), DateDisplay::date(rangeTo())},
                     {QStringLiteral("制单人"), m_services.operatorSession().name}};
    if (how == QLatin1String("design"))
        m_lists->designList(this, job);
    else
        m_lists->printList(this, job, how != QLatin1String("print"));
}

void TFSaleXSD_Report::printStatement(bool preview, bool choose)
{
    if (!m_printing) {
        m_services.prompter().inform(this, NotYetOpenMessage(QStringLiteral("对账单")));
        return;
    }
    // A statement is of the customer current on the first view, as the
    // operator left it there: turning to it does not read it again.
    if (currentView() != StatView::Customer) {
        m_switchingQuietly = true;
        m_tabs->setCurrentIndex(int(StatView::Customer));
        m_switchingQuietly = false;
        summaryRowChanged(StatView::Customer);
    }
    if (isReading(StatView::Customer))
        waitForSummaries();
    const Page& p = page(StatView::Customer);
    const int row = p.grid->currentRow();
    const QString customer = row >= 0 ? p.model->rowValue(row, QStringLiteral("clientcode")).toString() : QString();

    m_printing->setStatementLogSubject(QStringLiteral("[对账单]"));
    report::ReportVariables& variables = m_printing->variables();
    variables.set(QStringLiteral("开始时间"), DateDisplay::date(rangeFrom()));
    variables.set(QStringLiteral("截止时间"), DateDisplay::date(rangeTo()));
    variables.set(QStringLiteral("制单人"), m_services.operatorSession().name);
    Database& db = m_services.db();
    StatementQuery q = StatementLinesQuery(db.dialect(), condition(), row >= 0 ? QStringList{customer} : QStringList{});
    // Without a customer the statement has no lines (the query alone would
    // take every customer's).
    if (row < 0)
        q.sql = QStringLiteral("SELECT * FROM (%1) AS s WHERE 1 = 0").arg(q.sql);
    m_printing->setStatementLines(
        NotePrintData::readDataset(StatisticsOwnerName() + QLatin1Char('.') + StatementDataset(), db, q.sql, q.params));
    if (choose)
        m_printing->ChooseTemplateAndPrint(QStringLiteral("B"), !preview, this);
    else
        m_printing->PrintByDefaultTemplate(this, QStringLiteral("B"), !preview);
}

// ------------------------------------------------------------------ layouts

void TFSaleXSD_Report::restoreLayouts()
{
    m_layouts->RestoreGridLayout(*m_detailGrid, kSection);
    m_layouts->RestoreGridLayout(*m_notesGrid, kSection);
    for (Page* p : std::as_const(m_pages))
        m_layouts->RestoreGridLayout(*p->grid, kSection);
}

void TFSaleXSD_Report::saveLayouts()
{
    m_layouts->SaveGridLayout(*m_detailGrid, kSection);
    m_layouts->SaveGridLayout(*m_notesGrid, kSection);
    for (Page* p : std::as_const(m_pages))
        m_layouts->SaveGridLayout(*p->grid, kSection);
}

void TFSaleXSD_Report::closeEvent(QCloseEvent* event)
{
    SafetyNet::run(m_services.prompter(), this, [&] {
        m_services.writeLog(QStringLiteral("退出"), windowTitle());
        saveLayouts();
    });
    event->accept();
}

} // namespace qm
