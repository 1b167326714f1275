/*
 * Phrase library window: a PhraseTree of types on the left, and on the right a DataGrid over a
 * LazySqlModel of the chosen type's phrases. Choosing a type or clearing the search rebuilds the
 * query through SmsPhrases::listQuery; typing in the search uses searchQuery instead. Add and edit
 * open TFrmBaseSMSAdd. Its saved signal selects the type and then the phrase. Delete, rename,
 * print and export act on the database and then refresh the grid. The grid layout is restored on
 * open and saved on close.
 */
#include "messaging/ui/TFrmBaseSMS.h"

#include "core/Prompter.h"
#include "messaging/SmsPhrases.h"
#include "security/Rights.h"
#include "messaging/ui/PhraseTree.h"
#include "messaging/ui/TFrmBaseSMSAdd.h"
#include "security/Services.h"
#include "security/SysLogView.h"
#include "security/ui/RecordWindowUi.h"
#include "security/ui/RequireRight.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/LazySqlModel.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowActions.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

namespace {
// The key under which the grid layout is saved and restored, also used as the window's object
// name.
const QString kSection = QStringLiteral("FrmBaseSMS");
const QString kCaption = QStringLiteral("短信常用短语");
} // namespace

TFrmBaseSMS::TFrmBaseSMS(Services& services, QWidget* parent, ListPrintCommands* printing)
    : QWidget(parent, Qt::Window), m_services(services), m_printing(printing)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("短信常用短语库"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Adds one toolbar action with its name, caption, shortcut and standard icon. The run function
    // is passed on to AddToolBarAction together with the prompter.
    auto add = [this, bar](const char* name, const QString& text, QStyle::StandardPixmap icon, QKeySequence key,
                           std::function<void()> run) {
        return AddToolBarAction(bar, this, m_services.prompter(), {name, text, key, icon}, std::move(run));
    };
    add("act_Add", QStringLiteral("新增"), QStyle::SP_FileIcon, QKeySequence(Qt::CTRL | Qt::Key_A), [this] { addPhrase(); });
    add("act_Edit", QStringLiteral("编辑"), QStyle::SP_FileDialogDetailedView, QKeySequence(Qt::CTRL | Qt::Key_E),
        [this] { editPhrase(); });
    add("act_Delete", QStringLiteral("删除"), QStyle::SP_TrashIcon, QKeySequence(Qt::CTRL | Qt::Key_D),
        [this] { deletePhrases(); });
    add("act_Refresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload, QKeySequence(Qt::Key_F5), [this] { refresh(); });
    add("act_Filter", QStringLiteral("过滤"), QStyle::SP_FileDialogListView, QKeySequence(Qt::CTRL | Qt::Key_M),
        [this] { m_grid->showFilterDialog({}, QStringLiteral("查询")); });
    add("act_Export", QStringLiteral("导出"), QStyle::SP_DialogSaveButton, {}, [this] { exportList(); });
    bar->addSeparator();
    add("act_Preview", QStringLiteral("预览"), QStyle::SP_FileDialogInfoView, QKeySequence(Qt::Key_F10),
        [this] { printList(true, false); });
    add("act_Print", QStringLiteral("打印"), QStyle::SP_FileIcon, QKeySequence(Qt::Key_F11),
        [this] { printList(false, false); });
    add("act_Design", QStringLiteral("设计"), QStyle::SP_FileDialogContentsView, QKeySequence(Qt::Key_F12),
        [this] { printList(false, true); });
    bar->addSeparator();
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("EditSearch"));
    m_search->setPlaceholderText(QStringLiteral("搜索栏"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(220);
    bar->addWidget(m_search);
    bar->addSeparator();
    add("act_Close", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, QKeySequence(Qt::Key_Escape),
        [this] { close(); });
    layout->addWidget(bar);

    auto* split = new QSplitter(this);
    m_tree = new PhraseTree(split);
    // Lets type nodes be edited in place. It must be set before reloadTypes creates the items.
    m_tree->setRenamingAllowed(true);
    m_model = new LazySqlModel(services.db(), this);
    m_model->setColumns({
        {QStringLiteral("fID"), QStringLiteral("编号"), ColumnKind::Integer, {}, {}, {}, 50, false},
        {QStringLiteral("fName"), QStringLiteral("短信内容"), ColumnKind::Text, {}, {}, {}, 420},
        {QStringLiteral("fType"), QStringLiteral("类型"), ColumnKind::Text, {}, {}, {}, 100},
        {QStringLiteral("fUserName"), QStringLiteral("创建者"), ColumnKind::Text, {}, {}, {}, 80},
        {QStringLiteral("fDate"), QStringLiteral("创建日期"), ColumnKind::DateTime, {}, {}, {}, 140},
    });
    m_grid = new DataGrid(split);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    // fID identifies rows for findRow, rowValue and currentValue below.
    m_grid->setKeyField(QStringLiteral("fID"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(m_tree);
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 700});
    layout->addWidget(split, 1);

    // A type choice reloads the list for that type, and the root gives every phrase.
    connect(m_tree, &PhraseTree::typeChosen, this, [this] { refresh(); });
    connect(m_tree, &PhraseTree::typeRenamed, this, &TFrmBaseSMS::renameType);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Clearing the search goes back to the tree's type list.
        if (text.isEmpty()) {
            refresh();
            return;
        }
        SafetyNet::run(m_services.prompter(), this, [&] {
            const PhraseQuery q = SmsPhrases::searchQuery(text);
            m_model->setQuery(q.sql, q.params);
        });
    });
    connect(m_grid, &DataGrid::rowActivated, this, [this] { editPhrase(); });

    // The grid layout is stored in the user's config file; a bundled resource file is also passed
    // in.
    m_layouts = std::make_unique<GridLayoutStore>(services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    m_layouts->attachLayoutMenu(*m_grid, kSection);
    m_layouts->RestoreGridLayout(*m_grid, kSection);
    resize(980, 560);
    // Runs last, once the tree, model and grid are built and connected.
    reloadTypes();
}

TFrmBaseSMS::~TFrmBaseSMS() = default;

void TFrmBaseSMS::reloadTypes()
{
    SafetyNet::run(m_services.prompter(), this, [&] { m_tree->setTypes(SmsPhrases(m_services.db()).types()); });
    // setTypes emits nothing while it rebuilds, so the list is loaded here.
    refresh();
}

void TFrmBaseSMS::refresh()
{
    SafetyNet::run(m_services.prompter(), this, [&] {
        const PhraseQuery q = SmsPhrases::listQuery(m_tree->selectedType());
        m_model->setQuery(q.sql, q.params);
        // The first row is made current so edit and delete have a target.
        if (m_model->rowCount() > 0)
            m_grid->setCurrentRow(0);
    });
}

void TFrmBaseSMS::openDialog(int phraseId, const QString& presetType)
{
    TFrmBaseSMSAdd dialog(m_services, phraseId, presetType, this);
    // selectType either emits typeChosen, which reloads the list, or changes the current item,
    // which also reloads it. Only then is the saved id looked up among the rows.
    connect(&dialog, &TFrmBaseSMSAdd::saved, this, [this](const QString& type, int id) {
        // The type's node (new ones appear), its list, the phrase.
        m_tree->selectType(type);
        const int row = m_model->findRow(QStringLiteral("fID"), id, 100000);
        if (row >= 0)
            m_grid->setCurrentRow(row);
    });
    // An installed m_runDialog replaces exec.
    if (m_runDialog)
        m_runDialog(dialog);
    else
        dialog.exec();
}

void TFrmBaseSMS::addPhrase()
{
    if (!RequireRight(m_services, Rights::SmsPhraseAdd, this))
        return;
    // Clearing the selection keeps the dialog from being tied to a selected row. The preset type
    // is the tree's current type, empty at the root.
    m_grid->clearSelection();
    openDialog(0, m_tree->selectedType());
}

void TFrmBaseSMS::editPhrase()
{
    if (!RequireRight(m_services, Rights::SmsPhraseEdit, this))
        return;
    if (m_grid->currentRow() < 0) {
        m_services.prompter().inform(this, QStringLiteral("数据记录为空，操作无效！"), QStringLiteral("系统信息"));
        return;
    }
    openDialog(m_grid->currentValue(QStringLiteral("fID")).toInt(),
               m_grid->currentValue(QStringLiteral("fType")).toString());
}

void TFrmBaseSMS::deletePhrases()
{
    if (!RequireRight(m_services, Rights::SmsPhraseDelete, this))
        return;
    Prompter& prompter = m_services.prompter();
    // Either check stops the action: an empty list or no current row.
    if (m_model->rowCount() == 0 || m_grid->currentRow() < 0) {
        prompter.inform(this, QStringLiteral("数据记录为空，操作无效！"), QStringLiteral("系统信息"));
        return;
    }
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    // With fewer than two rows selected, only the current row is deleted, and the plainer question
    // is asked. Both questions default to No.
    if (rows.size() < 2) {
        rows = {m_grid->currentRow()};
        if (!prompter.confirm(this, QStringLiteral("你确定要删除当前记录吗？"), QStringLiteral("系统信息"),
                              Prompter::Answer::No))
            return;
    } else if (!prompter.confirm(this, QStringLiteral("您确定将所选择的数据删除? 注意：删除后不可恢复！"),
                                 QStringLiteral("系统信息"), Prompter::Answer::No)) {
        return;
    }
    SafetyNet::run(prompter, this, [&] {
        SmsPhrases phrases(m_services.db());
        for (int row : rows) {
            const int id = m_grid->rowValue(row, QStringLiteral("fID")).toInt();
            // The type and text are read before remove, so the log names the phrase being deleted.
            m_services.writeLog(QStringLiteral("删除"), kCaption + QStringLiteral(" 类型：") + phrases.type(id) +
                                                          QStringLiteral(" 短信内容：") + phrases.text(id));
            phrases.remove(id);
        }
        m_grid->refresh();
    });
}

void TFrmBaseSMS::renameType(const QString& oldName, const QString& newName)
{
    SafetyNet::run(m_services.prompter(), this, [&] { SmsPhrases(m_services.db()).renameType(oldName, newName); });
    // The tree already shows the new name, so only the list is reloaded.
    refresh();
}

void TFrmBaseSMS::printList(bool preview, bool design)
{
    if (!RequireRight(m_services, design ? Rights::SmsPhraseDesign : Rights::SmsPhrasePrint, this))
        return;
    bool ready = false;
    SafetyNet::run(m_services.prompter(), this, [&] {
        // The report must be stored under code D001; otherwise nothing is printed and the user is
        // told so.
        ready = m_services.db()
                    .scalar(QStringLiteral("SELECT 1 FROM tReportInfo WHERE A_Code = ?"), {QStringLiteral("D001")})
                    .isValid();
    });
    if (!ready) {
        m_services.prompter().inform(this, QStringLiteral("该打印样式不存在，请重新设置编号为“D001”的打印样式！"));
        return;
    }
    // Without print commands the action ends quietly after the report check.
    if (!m_printing)
        return;
    ListPrintJob job;
    job.code = QStringLiteral("D001");
    job.datasetName = QStringLiteral("BaseSMS");
    // The print uses the model's query for all rows, not just the rows loaded so far.
    job.sql = m_model->allRowsStatement(&job.params);
    job.logSubject = QStringLiteral("[") + windowTitle() + QStringLiteral("]");
    if (design)
        m_printing->designList(this, job);
    else
        m_printing->printList(this, job, preview);
}

bool TFrmBaseSMS::exportList()
{
    bool exported = false;
    SafetyNet::run(m_services.prompter(), this, [&] {
        exported = ExportGridToSpreadsheet(m_services, *m_grid, windowTitle(), windowTitle(), true, true,
                                           m_exportChooser);
    });
    // False when the export did not finish.
    return exported;
}

void TFrmBaseSMS::closeEvent(QCloseEvent* event)
{
    // The grid layout is saved before the window closes, so the next open restores it.
    m_layouts->SaveGridLayout(*m_grid, kSection);
    WriteExitLine(m_services, this, kCaption);
    event->accept();
}

} // namespace qm
