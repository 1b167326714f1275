/*
 * Shows the system log in a DataGrid over a LazySqlModel whose query comes from SysLogViewerSql,
 * in the order given by m_newestFirst. The toolbar, the context menu and row activation lead to
 * refresh, find, filter, clear, export, print, design and the detail dialog. Each command that
 * uses the database runs inside SafetyNet::run, and clearing and printing first check a right
 * through RequireRight. TFrmLogProperty reads the current row back through currentEntry. The
 * grid's layout is restored from the config file at construction and saved on close, together with
 * an exit line for the log.
 */
#include "security/ui/TFrmSysEvent.h"

#include "security/Services.h"
#include "security/SysLogView.h"
#include "security/ui/RequireRight.h"
#include "security/ui/TFrmLogProperty.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "store/Dialect.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/LazySqlModel.h"
#include "widgets/LogViewOrder.h"
#include "widgets/WindowActions.h"
#include "core/Prompter.h"
#include "security/ui/RecordWindowUi.h"
#include "widgets/SafetyNet.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// The type column: an icon for the action word instead of the word.
class LogTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the cell's background and selection with the text removed, then centres an icon whose
    // side is the row height less 2, at most 16. For example, a 14-pixel row gives a 12-pixel
    // icon.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter);
        // LogTypeImage turns the type text into an image index, and iconFor turns that index into
        // a standard style icon.
        const QIcon icon = iconFor(LogTypeImage(index.data(Qt::DisplayRole).toString()));
        const int side = qMin(option.rect.height() - 2, 16);
        const QRect target(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
        icon.paint(painter, target);
    }

    // Any index not listed gets the generic file icon.
    static QIcon iconFor(int image)
    {
        QStyle* s = QApplication::style();
        switch (image) {
        case 40: return s->standardIcon(QStyle::SP_ArrowRight);
        case 41: return s->standardIcon(QStyle::SP_ArrowLeft);
        case 44: return s->standardIcon(QStyle::SP_TrashIcon);
        case 9: return s->standardIcon(QStyle::SP_FileDialogContentsView);
        case 8: return s->standardIcon(QStyle::SP_DialogSaveButton);
        case 7: return s->standardIcon(QStyle::SP_DialogOpenButton);
        case 42: return s->standardIcon(QStyle::SP_DialogApplyButton);
        case 43: return s->standardIcon(QStyle::SP_DialogCancelButton);
        default: return s->standardIcon(QStyle::SP_FileIcon);
        }
    }
};

// Used both as the object name and as the section key for the saved grid layout.
const QString kSection = QStringLiteral("FrmSysEvent");

} // namespace

TFrmSysEvent::TFrmSysEvent(Services& services, QWidget* parent, ListPrintCommands* printing)
    : QWidget(parent, Qt::Window), m_services(services), m_printing(printing)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("系统日志记录"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Wraps AddToolBarAction with this window's prompter and returns the new action, which the
    // Close entry below needs for its shortcut.
    auto add = [this, bar](const char* name, const QString& text, QStyle::StandardPixmap icon, std::function<void()> run) {
        return AddToolBarAction(bar, this, m_services.prompter(), {name, text, {}, icon}, std::move(run));
    };
    add("act_Refresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload, [this] { refresh(); });
    add("act_Find", QStringLiteral("查找"), QStyle::SP_FileDialogContentsView, [this] { m_grid->showFindDialog(); });
    add("act_Filter", QStringLiteral("过滤"), QStyle::SP_FileDialogListView, [this] { m_grid->showFilterDialog(); });
    bar->addSeparator();
    add("act_Clear", QStringLiteral("清除"), QStyle::SP_TrashIcon, [this] { clearLog(); });
    add("act_Export", QStringLiteral("导出"), QStyle::SP_DialogSaveButton, [this] { exportLog(); });
    add("act_Preview", QStringLiteral("预览"), QStyle::SP_FileDialogInfoView, [this] { printLog(true); });
    add("act_Print", QStringLiteral("打印"), QStyle::SP_FileIcon, [this] { printLog(false); });
    add("act_Design", QStringLiteral("设计"), QStyle::SP_FileDialogDetailedView, [this] { designTemplate(); });
    bar->addSeparator();
    add("act_Property", QStringLiteral("属性"), QStyle::SP_MessageBoxInformation, [this] { showProperties(); });
    // Esc closes this window (through its close event), not the program.
    QAction* closeAction =
        add("act_Close", QStringLiteral("返回(Esc)"), QStyle::SP_DialogCloseButton, [this] { close(); });
    closeAction->setShortcut(QKeySequence(Qt::Key_Escape));
    // The action is also added to the window itself, so the Esc shortcut belongs to the window and
    // not only to the toolbar button.
    addAction(closeAction);
    layout->addWidget(bar);

    m_model = new LazySqlModel(services.db(), this);
    // Column 0 must stay Types, because the icon delegate is set by index for column 0 below.
    m_model->setColumns({
        {QStringLiteral("Types"), QStringLiteral("类型"), ColumnKind::Text, {}, {}, Qt::AlignCenter, 40},
        {QStringLiteral("A_Code"), QStringLiteral("操作员编号"), ColumnKind::Text, {}, {}, {}, 80, false},
        {QStringLiteral("A_Name"), QStringLiteral("操作员名称"), ColumnKind::Text, {}, {}, {}, 90},
        {QStringLiteral("A_HostName"), QStringLiteral("电脑名称"), ColumnKind::Text, {}, {}, {}, 110},
        {QStringLiteral("A_HostIP"), QStringLiteral("IP地址"), ColumnKind::Text, {}, {}, {}, 110},
        {QStringLiteral("A_ActDateTime"), QStringLiteral("操作时间"), ColumnKind::DateTime, {}, {}, {}, 150},
        {QStringLiteral("A_ActLog"), QStringLiteral("操作说明"), ColumnKind::Text, {}, {}, {}, 320},
        {QStringLiteral("A_ID"), QStringLiteral("日志ID"), ColumnKind::Integer, {}, {}, {}, 60, false},
        {QStringLiteral("A_Act"), QStringLiteral("动作"), ColumnKind::Text, {}, {}, {}, 60},
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    // A_ID is the key field, and currentEntry reads it back as the log ID.
    m_grid->setKeyField(QStringLiteral("A_ID"));
    m_grid->setItemDelegateForColumn(0, new LogTypeDelegate(m_grid));
    layout->addWidget(m_grid, 1);
    connect(m_grid, &DataGrid::rowActivated, this, [this] { showProperties(); });

    // The view-order menu is made once and reused by every context menu; choosing an order reruns
    // the query.
    QMenu* viewMenu = MakeViewOrderMenu(this, [this](bool newestFirst) { setNewestFirst(newestFirst); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this, viewMenu](const QPoint& at) {
        // Each request builds a fresh menu on the stack and runs it with exec, so it is gone once
        // a choice is made.
        QMenu menu(this);
        menu.addMenu(viewMenu);
        menu.addAction(QStringLiteral("属性"), this, [this] { showProperties(); });
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });

    // Layouts are read from the user's config ini, with a Qt resource path given as the second
    // source.
    m_layouts = std::make_unique<GridLayoutStore>(services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    m_layouts->attachLayoutMenu(*m_grid, kSection);
    m_layouts->RestoreGridLayout(*m_grid, kSection);
    resize(1000, 560);
    // The first fetch happens at construction, newest first unless changed.
    refresh();
}

TFrmSysEvent::~TFrmSysEvent() = default;

void TFrmSysEvent::refresh()
{
    SafetyNet::run(m_services.prompter(), this, [&] {
        // Each refresh rebuilds the query and, when there are rows, moves to the first one, so
        // after a reorder or a clear the current row starts at the top.
        m_model->setQuery(SysLogViewerSql(m_newestFirst));
        if (m_model->rowCount() > 0)
            m_grid->setCurrentRow(0);
    });
}

void TFrmSysEvent::setNewestFirst(bool newestFirst)
{
    m_newestFirst = newestFirst;
    refresh();
}

LogEntry TFrmSysEvent::currentEntry() const
{
    // With no current row the default LogEntry is returned, which the detail dialog shows with an
    // empty ID.
    LogEntry e;
    if (m_grid->currentRow() < 0)
        return e;
    e.id = m_grid->currentValue(QStringLiteral("A_ID")).toInt();
    e.code = m_grid->currentValue(QStringLiteral("A_Code")).toString();
    e.name = m_grid->currentValue(QStringLiteral("A_Name")).toString();
    e.hostName = m_grid->currentValue(QStringLiteral("A_HostName")).toString();
    e.hostIp = m_grid->currentValue(QStringLiteral("A_HostIP")).toString();
    e.time = Dialect::toDateTime(m_grid->currentValue(QStringLiteral("A_ActDateTime")));
    e.act = m_grid->currentValue(QStringLiteral("A_Act")).toString();
    e.description = m_grid->currentValue(QStringLiteral("A_ActLog")).toString();
    return e;
}

bool TFrmSysEvent::exportLog()
{
    bool exported = false;
    // exported stays false if the export does not complete.
    SafetyNet::run(m_services.prompter(), this, [&] {
        exported = ExportGridToSpreadsheet(m_services, *m_grid, QStringLiteral("系统日志记录"), windowTitle(), true,
                                           true, m_exportChooser);
    });
    return exported;
}

void TFrmSysEvent::showProperties()
{
    // With no current row no dialog opens; the dialog itself reads the current row through this
    // window.
    if (m_grid->currentRow() < 0)
        return;
    TFrmLogProperty dialog(*this, m_services.prompter(), this);
    dialog.exec();
}

void TFrmSysEvent::clearLog()
{
    if (!RequireRight(m_services, Rights::SysLogDelete, this))
        return;
    SafetyNet::run(m_services.prompter(), this, [&] {
        // The list is refetched only when clear reports true.
        if (SysLogCommands(m_services).clear(this))
            refresh();
    });
}

void TFrmSysEvent::printLog(bool preview)
{
    if (!RequireRight(m_services, Rights::SysLogPrint, this))
        return;
    SafetyNet::run(m_services.prompter(), this, [&] {
        // m_printing may be null; the header states that the commands then end after their checks.
        SysLogCommands(m_services).print(this, preview, m_newestFirst, windowTitle(), m_printing);
    });
}

void TFrmSysEvent::designTemplate()
{
    SafetyNet::run(m_services.prompter(), this, [&] {
        SysLogCommands(m_services).design(this, m_newestFirst, m_printing);
    });
}

void TFrmSysEvent::keyPressEvent(QKeyEvent* event)
{
    // GridMoveForKey returns an optional move: keys it maps move the grid's current row, and every
    // other key goes to QWidget.
    if (const auto move = GridMoveForKey(event->key()))
        m_grid->moveCurrent(*move);
    else
        QWidget::keyPressEvent(event);
}

void TFrmSysEvent::closeEvent(QCloseEvent* event)
{
    // The layout is saved on every close, including Esc through the close action, before the exit
    // line is written and the close is accepted.
    m_layouts->SaveGridLayout(*m_grid, kSection);
    WriteExitLine(m_services, this, QStringLiteral("系统日志查询"));
    event->accept();
}

} // namespace qm
