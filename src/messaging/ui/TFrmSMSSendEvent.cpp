/*
 * Shows the send log in a DataGrid backed by a LazySqlModel. The model queries the log database
 * when it opened; otherwise it sits on the main database with no query ever set. Toolbar actions
 * and the F1–F4 keys drive the grid, and refresh reruns SendLog::listSql in the current order,
 * then selects the first row. Clearing, printing and template design each check a right through
 * RequireRight first. Printing and design also need the template row for kTemplate, and printing
 * needs a non-empty log, before a ListPrintJob goes to the optional ListPrintCommands. The grid's
 * column layout is restored at construction and saved on every close.
 */
#include "messaging/ui/TFrmSMSSendEvent.h"

#include "core/Prompter.h"
#include "security/Rights.h"
#include "messaging/ui/TFrmSMSProperty.h"
#include "messaging/ui/TFrmSMSSend.h"
#include "security/Services.h"
#include "security/SysLogView.h"
#include "security/ui/RecordWindowUi.h"
#include "security/ui/RequireRight.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "widgets/DataGrid.h"
#include "widgets/GridFindDialog.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/LazySqlModel.h"
#include "widgets/LogViewOrder.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowActions.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QSqlQuery>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

namespace {
// Serves as the object name and as the section under which the grid layout is stored and restored.
const QString kSection = QStringLiteral("FrmSMSSendEvent");
// Template code checked in tReportInfo and put into every print job.
const QString kTemplate = QStringLiteral("E001");
} // namespace

TFrmSMSSendEvent::TFrmSMSSendEvent(Services& services, QWidget* parent, ListPrintCommands* printing)
    : QWidget(parent, Qt::Window), m_services(services), m_printing(printing)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("短信发送记录"));
    // A log that cannot be opened is told; the window still opens, empty.
    ConnectSendLog(services, parent, &m_log);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Every toolbar entry goes through AddToolBarAction with this window's prompter, with name,
    // text, key and icon bundled into one descriptor.
    auto add = [this, bar](const char* name, const QString& text, QStyle::StandardPixmap icon, QKeySequence key,
                           std::function<void()> run) {
        return AddToolBarAction(bar, this, m_services.prompter(), {name, text, key, icon}, std::move(run));
    };
    add("act_Clear", QStringLiteral("清除"), QStyle::SP_TrashIcon, {}, [this] { clearLog(); });
    add("act_Export", QStringLiteral("导出"), QStyle::SP_DialogSaveButton, QKeySequence(Qt::CTRL | Qt::Key_S),
        [this] { exportLog(); });
    add("act_Preview", QStringLiteral("预览"), QStyle::SP_FileDialogInfoView, QKeySequence(Qt::CTRL | Qt::Key_F2),
        [this] { printLog(true); });
    add("act_Print", QStringLiteral("打印"), QStyle::SP_FileIcon, QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { printLog(false); });
    add("act_Design", QStringLiteral("设计"), QStyle::SP_FileDialogDetailedView, QKeySequence(Qt::Key_F12),
        [this] { designTemplate(); });
    bar->addSeparator();
    add("act_Refresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload, QKeySequence(Qt::Key_F5), [this] { refresh(); });
    add("act_Find", QStringLiteral("查找"), QStyle::SP_FileDialogContentsView, QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        // first is taken before showFindDialog runs, so the column is preset only when the find
        // dialog is created the first time, and later opens keep the operator's choice. findData
        // gives -1 when no column carries fUser, and qMax turns that into the first column.
        const bool first = !m_grid->findChild<GridFindDialog*>();
        m_grid->showFindDialog();
        // The operator is what one looks for most.
        if (auto* dialog = m_grid->findChild<GridFindDialog*>(); first && dialog)
            dialog->columnBox()->setCurrentIndex(qMax(0, dialog->columnBox()->findData(QStringLiteral("fUser"))));
    });
    add("act_Filter", QStringLiteral("过滤"), QStyle::SP_FileDialogListView, QKeySequence(Qt::CTRL | Qt::Key_M),
        [this] { m_grid->showFilterDialog(); });
    bar->addSeparator();
    // The navigation buttons reuse the F1–F4 mapping through go, so a toolbar click and the
    // matching key move the grid the same way.
    add("act_First", QStringLiteral("首条"), QStyle::SP_MediaSkipBackward, {}, [this] { go(Qt::Key_F1); });
    add("act_Prior", QStringLiteral("上条"), QStyle::SP_MediaSeekBackward, {}, [this] { go(Qt::Key_F2); });
    add("act_Next", QStringLiteral("下条"), QStyle::SP_MediaSeekForward, {}, [this] { go(Qt::Key_F3); });
    add("act_Last", QStringLiteral("末条"), QStyle::SP_MediaSkipForward, {}, [this] { go(Qt::Key_F4); });
    bar->addSeparator();
    add("act_Close", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, QKeySequence(Qt::Key_Escape),
        [this] { close(); });
    layout->addWidget(bar);

    // With no log the model still needs a database, so it gets the main one; refresh never sets a
    // query then, and the grid stays empty.
    m_model = new LazySqlModel(m_log ? *m_log : services.db(), this);
    m_model->setColumns({
        {QStringLiteral("fID"), QStringLiteral("记录ID"), ColumnKind::Integer, {}, {}, {}, 60, false},
        {QStringLiteral("fUserID"), QStringLiteral("编号"), ColumnKind::Text, {}, {}, {}, 70},
        {QStringLiteral("fUser"), QStringLiteral("操作员"), ColumnKind::Text, {}, {}, {}, 80},
        {QStringLiteral("fMobNO"), QStringLiteral("接收号码"), ColumnKind::Text, {}, {}, {}, 220},
        {QStringLiteral("fSTime"), QStringLiteral("发送时间"), ColumnKind::DateTime, {}, {}, {}, 150},
        {QStringLiteral("fMSB"), QStringLiteral("短信内容"), ColumnKind::Text, {}, {}, {}, 380},
        {QStringLiteral("fPCIP"), QStringLiteral("IP地址"), ColumnKind::Text, {}, {}, {}, 110, false},
        {QStringLiteral("fPCName"), QStringLiteral("电脑名称"), ColumnKind::Text, {}, {}, {}, 110, false},
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    // fID is the key that currentEntry reads to find the full row.
    m_grid->setKeyField(QStringLiteral("fID"));
    layout->addWidget(m_grid, 1);
    connect(m_grid, &DataGrid::rowActivated, this, [this] { showProperties(); });

    // The view-order menu is built once and added to each context menu; choosing an order calls
    // setNewestFirst.
    QMenu* viewMenu = MakeViewOrderMenu(this, [this](bool newestFirst) { setNewestFirst(newestFirst); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this, viewMenu](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("刷新"), this, [this] { refresh(); });
        menu.addMenu(viewMenu);
        menu.addAction(QStringLiteral("属性"), this, [this] { showProperties(); });
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });

    m_layouts = std::make_unique<GridLayoutStore>(services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    m_layouts->attachLayoutMenu(*m_grid, kSection);
    // The layout is restored before the first refresh, so the first load already uses the saved
    // columns.
    m_layouts->RestoreGridLayout(*m_grid, kSection);
    resize(1000, 560);
    refresh();
}

TFrmSMSSendEvent::~TFrmSMSSendEvent() = default;

void TFrmSMSSendEvent::refresh()
{
    // Without a log there is nothing to query, so the grid keeps whatever it had.
    if (!m_log)
        return;
    SafetyNet::run(m_services.prompter(), this, [&] {
        m_model->setQuery(SendLog::listSql(m_newestFirst));
        // With rows present, the first one becomes current; in newest-first order that is the
        // latest send.
        if (m_model->rowCount() > 0)
            m_grid->setCurrentRow(0);
    });
}

void TFrmSMSSendEvent::setNewestFirst(bool newestFirst)
{
    m_newestFirst = newestFirst;
    // Keeps the view-order menu's checked item in line when the order is set from code; the
    // actions are looked up by object name among this window's children.
    if (auto* a = findChild<QAction*>(newestFirst ? QStringLiteral("N_LastInFirstOut")
                                                  : QStringLiteral("N_FirstInFirstOut")))
        a->setChecked(true);
    refresh();
}

SendLogEntry TFrmSMSSendEvent::currentEntry() const
{
    // No log or no current row gives a default entry.
    if (!m_log || m_grid->currentRow() < 0)
        return {};
    // Only the id comes from the grid; the entry itself is read again from the log by that id.
    const int id = m_grid->currentValue(QStringLiteral("fID")).toInt();
    std::optional<SendLogEntry> entry;
    SafetyNet::run(m_services.prompter(), const_cast<TFrmSMSSendEvent*>(this),
                   [&] { entry = SendLog(*m_log).find(id); });
    // A missing row, or a throw inside the lambda, leaves entry empty and yields a default entry.
    return entry.value_or(SendLogEntry{});
}

void TFrmSMSSendEvent::showProperties()
{
    // The property dialog opens only when a row is current; it is handed this window rather than a
    // single entry.
    if (m_grid->currentRow() < 0)
        return;
    TFrmSMSProperty dialog(*this, m_services.prompter(), this);
    dialog.exec();
}

void TFrmSMSSendEvent::clearLog()
{
    // The right is checked before the log, so the right check runs even when no log is open.
    if (!RequireRight(m_services, Rights::SmsSendLogClear, this) || !m_log)
        return;
    // The confirmation defaults to No, so only an explicit yes clears the log.
    if (!m_services.prompter().confirm(this, QStringLiteral("您确定要清空日志记录吗？"), QStringLiteral("提示"),
                                       Prompter::Answer::No))
        return;
    SafetyNet::run(m_services.prompter(), this, [&] { SendLog(*m_log).clear(); });
    // Refreshes after the attempt, whether or not the clear succeeded.
    refresh();
}

// forPrinting adds the empty-log check, which design skips so a template can be designed with no
// rows. The template lookup runs against the main database, not the log.
bool TFrmSMSSendEvent::templateReady(bool forPrinting)
{
    bool ready = false;
    SafetyNet::run(m_services.prompter(), this, [&] {
        if (forPrinting && (!m_log || SendLog(*m_log).isEmpty())) {
            m_services.prompter().inform(this, QStringLiteral("表记录为空，操作无效！"));
            return;
        }
        // An invalid value from scalar counts as no such template.
        if (!m_services.db()
                 .scalar(QStringLiteral("SELECT 1 FROM tReportInfo WHERE A_Code = ?"), {kTemplate})
                 .isValid()) {
            m_services.prompter().inform(this,
                                         QStringLiteral("该打印样式不存在，请重新设置编号为“E001”的打印样式！"));
            return;
        }
        // Reached only when both checks pass; a throw or either message leaves ready false.
        ready = true;
    });
    return ready;
}

namespace {
// The job uses the same listSql and order as the grid. Its log subject is the title in square
// brackets, e.g. "[短信发送记录]" for this window.
ListPrintJob sendLogJob(Database* log, bool newestFirst, const QString& title)
{
    ListPrintJob job;
    job.code = kTemplate;
    job.datasetName = QStringLiteral("SMSLog");
    job.sql = SendLog::listSql(newestFirst);
    job.logSubject = QStringLiteral("[") + title + QStringLiteral("]");
    job.database = log;
    return job;
}
} // namespace

void TFrmSMSSendEvent::printLog(bool preview)
{
    // Checks run in order: right, then template and rows, then a printing object; without one the
    // command ends silently after the checks.
    if (!RequireRight(m_services, Rights::SmsSendLogPrint, this) || !templateReady(true) || !m_printing)
        return;
    m_printing->printList(this, sendLogJob(m_log, m_newestFirst, windowTitle()), preview);
}

void TFrmSMSSendEvent::designTemplate()
{
    if (!RequireRight(m_services, Rights::SmsSendLogDesign, this) || !templateReady(false) || !m_printing)
        return;
    m_printing->designList(this, sendLogJob(m_log, m_newestFirst, windowTitle()));
}

bool TFrmSMSSendEvent::exportLog()
{
    bool exported = false;
    SafetyNet::run(m_services.prompter(), this, [&] {
        // m_exportChooser is whatever setExportFileChooser last gave, default-constructed
        // otherwise.
        exported = ExportGridToSpreadsheet(m_services, *m_grid, QStringLiteral("短信发送记录"), windowTitle(), true,
                                           true, m_exportChooser);
    });
    return exported;
}

bool TFrmSMSSendEvent::go(int key)
{
    // GridMoveForKey yields a move for F1–F4 and nothing for any other key.
    const auto move = GridMoveForKey(key);
    if (move)
        m_grid->moveCurrent(*move);
    return move.has_value();
}

void TFrmSMSSendEvent::keyPressEvent(QKeyEvent* event)
{
    // Keys that are not navigation keys go on to the base handler.
    if (!go(event->key()))
        QWidget::keyPressEvent(event);
}

void TFrmSMSSendEvent::closeEvent(QCloseEvent* event)
{
    // The layout is saved and an exit line written on every close; the event is always accepted.
    m_layouts->SaveGridLayout(*m_grid, kSection);
    WriteExitLine(m_services, this, QStringLiteral("短信发送查询"));
    event->accept();
}

} // namespace qm
