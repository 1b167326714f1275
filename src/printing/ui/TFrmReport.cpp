/*
 * Manages list print templates in one dialog: a grid of ListTemplateRow read through
 * ListTemplateManager beside read-only code, name and memo boxes, with toolbar commands and side
 * buttons. showCurrent refills the boxes whenever the grid's current row changes. Add, edit and
 * copy go through beginEdit, which stores the row in m_edited, fills the boxes and turns on
 * editing, where setEditing disables the grid and every other command until saveTemplate,
 * cancelEdit or closing ends it. saveTemplate validates, writes through ListTemplateManager and
 * reloads with the saved id selected; design, import, export and restore act on the current row,
 * and design also needs the ListPrintCommands pointer.
 */
#include "printing/ui/TFrmReport.h"
#include "printing/ui/TemplateFileExport.h"
#include "widgets/RowListModel.h"

#include "core/Prompter.h"
#include "printing/ListTemplateManager.h"
#include "security/Services.h"
#include "security/SysLogView.h"
#include "security/ui/RequireRight.h"
#include "widgets/DataGrid.h"
#include "widgets/GridTableModel.h"
#include "widgets/SafetyNet.h"
#include "widgets/SettingStyles.h"
#include "widgets/WindowActions.h"

#include <QAction>
#include <QHash>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

// Rows come in whole through setRows; the model only maps field names to row members.
class ListTemplateRowsModel : public RowListModel<ListTemplateRow> {
public:
    using RowListModel::RowListModel;

protected:
    QVariant value(const ListTemplateRow& row, const QString& field) const override
    {
        // Any field other than A_Code, including A_Name, yields the name.
        return field == QLatin1String("A_Code") ? row.code : row.name;
    }
};

namespace {

const QString kCaption = QStringLiteral("系统信息");
const QString kFileCaption = QStringLiteral("提示");

// The detail boxes only show the row: grey text, as a record window in browse mode.
void makeReadOnly(QWidget* box)
{
    // Only the text colour changes; callers set read-only themselves, and setEditing puts back the
    // default palette while editing.
    QPalette p = box->palette();
    p.setColor(QPalette::Text, QColor(128, 128, 128));
    box->setPalette(p);
}

} // namespace

TFrmReport::TFrmReport(Services& services, ListPrintCommands* printing, QWidget* parent)
    : QDialog(parent), m_services(services), m_printing(printing)
{
    setObjectName(QStringLiteral("TFrmReport"));
    setWindowTitle(QStringLiteral("打印样式管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Plain commands have no shortcut of their own; their tooltip is the given hint, and
    // keyPressEvent maps F1-F5 onto them by object name.
    auto add = [this, bar](const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon,
                           std::function<void()> run) {
        QAction* a = AddToolBarAction(bar, this, m_services.prompter(), {name, text, {}, icon}, std::move(run));
        a->setToolTip(hint);
        return a;
    };
    // The target row is clamped into the list; e.g. 5 rows with row 4 current, Next asks for 5 and
    // gets 4; with no current row (-1), Prior asks for -2 and gets 0; an empty list does nothing.
    auto moveTo = [this](auto pick) {
        return [this, pick] {
            const int rows = m_model->rowCount();
            if (rows > 0)
                m_grid->setCurrentRow(std::clamp(pick(m_grid->currentRow(), rows), 0, rows - 1));
        };
    };
    // Edit commands get a real shortcut, and their tooltip shows it in the platform's text.
    const auto command = [this, bar](const char* name, const QString& text, const QKeySequence& key,
                                     QStyle::StandardPixmap icon, std::function<void()> run) {
        QAction* a = AddToolBarAction(bar, this, m_services.prompter(), {name, text, key, icon}, std::move(run));
        a->setToolTip(QStringLiteral("%1(%2)").arg(text, key.toString(QKeySequence::NativeText)));
        return a;
    };
    command("act_Add", QStringLiteral("新增"), QKeySequence(Qt::CTRL | Qt::Key_A), QStyle::SP_FileIcon,
            [this] { addTemplate(); });
    command("act_Edit", QStringLiteral("编辑"), QKeySequence(Qt::CTRL | Qt::Key_E), QStyle::SP_FileDialogDetailedView,
            [this] { editTemplate(); });
    command("act_Delete", QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_D), QStyle::SP_TrashIcon,
            [this] { deleteTemplates(); });
    command("act_Save", QStringLiteral("存盘"), QKeySequence(Qt::CTRL | Qt::Key_S), QStyle::SP_DialogSaveButton,
            [this] { saveTemplate(); });
    command("act_Cancel", QStringLiteral("撤销"), QKeySequence(Qt::CTRL | Qt::Key_Z), QStyle::SP_DialogCancelButton,
            [this] { cancelEdit(); });
    bar->addSeparator();
    add("act_Refresh", QStringLiteral("刷新"), QStringLiteral("快捷键(F5)"), QStyle::SP_BrowserReload,
        [this] { refresh(); });
    add("act_Find", QStringLiteral("查找"), QStringLiteral("快捷键(Ctrl+F)"), QStyle::SP_FileDialogContentsView,
        [this] { m_grid->showFindDialog(); });
    bar->addSeparator();
    add("act_First", QStringLiteral("首条"), QStringLiteral("快捷键(F1)"), QStyle::SP_MediaSkipBackward,
        moveTo([](int, int) { return 0; }));
    add("act_Prior", QStringLiteral("上条"), QStringLiteral("快捷键(F2)"), QStyle::SP_MediaSeekBackward,
        moveTo([](int row, int) { return row - 1; }));
    add("act_Next", QStringLiteral("下条"), QStringLiteral("快捷键(F3)"), QStyle::SP_MediaSeekForward,
        moveTo([](int row, int) { return row + 1; }));
    add("act_Last", QStringLiteral("末条"), QStringLiteral("快捷键(F4)"), QStyle::SP_MediaSkipForward,
        moveTo([](int, int rows) { return rows - 1; }));
    bar->addSeparator();
    add("act_Close", QStringLiteral("关闭"), QStringLiteral("快捷键(Esc)"), QStyle::SP_DialogCloseButton,
        [this] { close(); });
    layout->addWidget(bar);

    auto* body = new QHBoxLayout;
    m_model = new ListTemplateRowsModel(this);
    GridColumn code{QStringLiteral("A_Code"), QStringLiteral("样式编号")};
    code.width = 70;
    GridColumn name{QStringLiteral("A_Name"), QStringLiteral("样式名称")};
    name.width = 170;
    m_model->setColumns({code, name});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets deleteTemplates remove several rows in one confirmation.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setMinimumWidth(270);
    connect(m_grid, &DataGrid::currentRowChanged, this, [this] { showCurrent(); });
    body->addWidget(m_grid);

    auto* detail = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("DBEdit1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit2"));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("DBMemo1"));
    for (QWidget* box : {static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_name)}) {
        static_cast<QLineEdit*>(box)->setReadOnly(true);
        makeReadOnly(box);
    }
    m_memo->setReadOnly(true);
    makeReadOnly(m_memo);
    auto* codeLabel = new QLabel(QStringLiteral("样式编号："), this);
    codeLabel->setObjectName(QStringLiteral("Label1"));
    // The code label takes the key-field style from settings, and the name label copies its font
    // so both match.
    ApplyKeyFieldStyle(*codeLabel, services.settings());
    auto* nameLabel = new QLabel(QStringLiteral("样式名称："), this);
    nameLabel->setObjectName(QStringLiteral("Label2"));
    nameLabel->setFont(codeLabel->font());
    form->addRow(codeLabel, m_code);
    form->addRow(nameLabel, m_name);
    form->addRow(QStringLiteral("备    注："), m_memo);
    detail->addLayout(form);

    auto button = [this, detail](const char* name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // With autoDefault off, Enter in the dialog does not press one of these side buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        detail->addWidget(b);
        return b;
    };
    button("btn_Design", QStringLiteral("打印样式设计"), [this] { designTemplate(); });
    button("btn_Copy", QStringLiteral("复制为新样式"), [this] { copyTemplate(); });
    button("btn_Import", QStringLiteral("导入打印样式"), [this] { importTemplate(); });
    button("btn_Export", QStringLiteral("导出打印样式"), [this] { exportTemplate(); });
    button("btn_Restore", QStringLiteral("恢复默认样式"), [this] { restoreTemplate(); });
    detail->addStretch();
    body->addLayout(detail, 1);
    layout->addLayout(body, 1);

    resize(720, 440);
    // refresh fills the grid first; setEditing(false) then sets the enabled state of every command
    // for browse mode.
    refresh();
    setEditing(false);
}

TFrmReport::~TFrmReport() = default;

void TFrmReport::refresh()
{
    // Id 0 is passed, so unless some row has that id the first row becomes current.
    reloadKeeping(0);
}

void TFrmReport::reloadKeeping(int id)
{
    SafetyNet::run(m_services.prompter(), this, [&] {
        // The list is read again in full each time; errors surface through SafetyNet::run with
        // this dialog.
        m_model->setRows(ListTemplateManager(m_services.db()).listTemplates());
        int row = 0;
        // The last row with the wanted id wins; with no match, row 0 is used.
        for (int i = 0; i < m_model->rows().size(); ++i)
            if (m_model->rows().at(i).id == id)
                row = i;
        if (m_model->rowCount() > 0)
            m_grid->setCurrentRow(row);
        // Called directly so the boxes also clear for an empty list, where no current row gets
        // set.
        showCurrent();
    });
}

std::optional<ListTemplateRow> TFrmReport::currentRow() const
{
    const int row = m_grid->currentRow();
    // A current row of -1, or one beyond the rows, yields no row.
    if (row < 0 || row >= m_model->rows().size())
        return std::nullopt;
    return m_model->rows().at(row);
}

void TFrmReport::showCurrent()
{
    const std::optional<ListTemplateRow> row = currentRow();
    m_code->setText(row ? row->code : QString());
    m_name->setText(row ? row->name : QString());
    m_memo->setPlainText(row ? row->memo : QString());
}

std::optional<ListTemplateRow> TFrmReport::rowToWorkOn()
{
    std::optional<ListTemplateRow> row = currentRow();
    if (!row)
        m_services.prompter().inform(this, QStringLiteral("数据记录为空，操作无效！"), kCaption);
    return row;
}

void TFrmReport::setEditing(bool editing)
{
    m_editing = editing;
    // Commands are found by object name, so a renamed action or button would silently stay
    // enabled; act_Close is not listed and stays usable while editing.
    for (const char* name : {"act_Add", "act_Edit", "act_Delete", "act_Refresh", "act_Find", "act_First", "act_Prior",
                             "act_Next", "act_Last", "btn_Design", "btn_Copy", "btn_Import", "btn_Export",
                             "btn_Restore"}) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(!editing);
        if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
            b->setEnabled(!editing);
    }
    for (const char* name : {"act_Save", "act_Cancel"})
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(editing);
    m_code->setReadOnly(!editing);
    m_name->setReadOnly(!editing);
    m_memo->setReadOnly(!editing);
    for (QWidget* box : {static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_memo)}) {
        if (editing)
            box->setPalette(QPalette());
        else
            makeReadOnly(box);
    }
    // The grid is disabled so the current row cannot change under an edit.
    m_grid->setEnabled(!editing);
}

void TFrmReport::beginEdit(const ListTemplateRow& row)
{
    // m_edited keeps the id and content that the boxes don't show; saveTemplate starts from it and
    // overwrites only code, name and memo.
    m_edited = row;
    m_code->setText(row.code);
    m_name->setText(row.name);
    m_memo->setPlainText(row.memo);
    setEditing(true);
    m_code->setFocus();
}

void TFrmReport::addTemplate()
{
    if (m_editing || !RequireRight(m_services, Rights::PrintStyleAdd, this))
        return;
    // The selection is cleared so the grid doesn't seem to point at the row being added.
    m_grid->clearSelection();
    beginEdit(ListTemplateRow{});
}

void TFrmReport::editTemplate()
{
    if (m_editing)
        return;
    const std::optional<ListTemplateRow> row = rowToWorkOn();
    if (!row || !RequireRight(m_services, Rights::PrintStyleEdit, this))
        return;
    ListTemplateRow edited = *row;
    edited.content.clear(); // the design stays as stored
    beginEdit(edited);
}

void TFrmReport::copyTemplate()
{
    if (m_editing)
        return;
    const std::optional<ListTemplateRow> row = rowToWorkOn();
    if (!row || !RequireRight(m_services, Rights::PrintStyleAdd, this))
        return;
    // Read again: the list may be older than another seat's last design.
    const std::optional<ListTemplateRow> source = ListTemplateStore(m_services.db()).row(row->id);
    if (!source)
        return;
    // The copy keeps name, memo and design but leaves id and code at their defaults.
    ListTemplateRow copy;
    copy.name = source->name;
    copy.memo = source->memo;
    copy.content = source->content;
    m_grid->clearSelection();
    beginEdit(copy); // the code is for the operator to type
}

void TFrmReport::deleteTemplates()
{
    if (m_editing)
        return;
    const std::optional<ListTemplateRow> current = rowToWorkOn();
    if (!current || !RequireRight(m_services, Rights::PrintStyleDelete, this))
        return;
    // Only selected rows inside the list are collected.
    QList<int> ids;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        if (index.row() >= 0 && index.row() < m_model->rows().size())
            ids << m_model->rows().at(index.row()).id;
    Prompter& prompter = m_services.prompter();
    // With fewer than two selected, only the current row is deleted, whatever single row is
    // selected; both prompts default to No.
    if (ids.size() < 2) {
        if (!prompter.confirm(this, QStringLiteral("你确定要删除当前记录吗？"), kCaption, Prompter::Answer::No))
            return;
        ids = {current->id};
    } else if (!prompter.confirm(this, QStringLiteral("您确定将所选择的数据删除? 注意：删除后不可恢复！"), kCaption,
                                 Prompter::Answer::No)) {
        return;
    }
    ListTemplateManager(m_services.db()).remove(ids);
    // refresh passes id 0, so after deleting, the first row becomes current.
    refresh();
}

bool TFrmReport::saveTemplate()
{
    // Returns true when nothing is being edited, so callers can treat it as nothing to save.
    if (!m_editing)
        return true;
    Prompter& prompter = m_services.prompter();
    ListTemplateRow row = m_edited;
    // Code and name are trimmed before the empty checks, so "  " counts as empty; the memo is kept
    // as typed.
    row.code = m_code->text().trimmed();
    row.name = m_name->text().trimmed();
    row.memo = m_memo->toPlainText();
    if (row.code.isEmpty()) {
        prompter.inform(this, QStringLiteral("样式编号不能为空！"), kCaption);
        m_code->setFocus();
        return false;
    }
    if (row.name.isEmpty()) {
        prompter.inform(this, QStringLiteral("样式名称不能为空！"), kCaption);
        m_name->setFocus();
        return false;
    }
    ListTemplateManager manager(m_services.db());
    // A code already in use would leave one of the two list windows printing
    // with the other's template.
    if (manager.codeTaken(row.code, row.id)) {
        prompter.inform(this, QStringLiteral("重复的报表编号，请重新输入！"), kCaption);
        m_code->setFocus();
        return false;
    }
    // The id returned by save is the one reloadKeeping selects, so the saved row stays current
    // after the reload.
    const int id = manager.save(row, m_services.operatorSession().name, QDateTime::currentDateTime());
    setEditing(false);
    reloadKeeping(id);
    return true;
}

void TFrmReport::cancelEdit()
{
    if (!m_editing)
        return;
    if (m_services.prompter().ask(this, {QStringLiteral("您确定要取消修改吗？"), kCaption, Prompter::Icon::Question,
                                         Prompter::Buttons::OkCancel, Prompter::Answer::Ok})
        != Prompter::Answer::Ok)
        return;
    setEditing(false);
    // Refills the boxes from the current row, discarding the typed text.
    showCurrent();
}

void TFrmReport::closeEvent(QCloseEvent* event)
{
    if (m_editing) {
        const Prompter::Answer answer =
            m_services.prompter().ask(this, {QStringLiteral("是否保存当前修改？"), kCaption, Prompter::Icon::Question,
                                             Prompter::Buttons::YesNoCancel, Prompter::Answer::Yes});
        // Cancel stays; Yes saves, and a refused save sets stay; if saveTemplate throws inside
        // SafetyNet::run, stay remains false but m_editing is still true, so the check below still
        // keeps the window open.
        bool stay = answer == Prompter::Answer::Cancel;
        if (answer == Prompter::Answer::Yes)
            SafetyNet::run(m_services.prompter(), this, [&] { stay = !saveTemplate(); });
        else if (answer == Prompter::Answer::No)
            setEditing(false);
        if (stay || m_editing) {
            event->ignore();
            return;
        }
    }
    QDialog::closeEvent(event);
}

void TFrmReport::designTemplate()
{
    const std::optional<ListTemplateRow> row = rowToWorkOn();
    // Without a ListPrintCommands pointer, design does nothing and says nothing.
    if (!row || !RequireRight(m_services, Rights::PrintStyleEdit, this) || !m_printing)
        return;
    // The job carries only the template code.
    ListPrintJob job;
    job.code = row->code;
    m_printing->designList(this, job);
}

void TFrmReport::importTemplate()
{
    const std::optional<ListTemplateRow> row = rowToWorkOn();
    if (!row || !RequireRight(m_services, Rights::PrintStyleEdit, this))
        return;
    // m_chooseOpen replaces the file dialog when set; the dialog offers only .rmf files.
    const QString file = m_chooseOpen
        ? m_chooseOpen()
        : QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("打印模板文件(*.rmf)"));
    // A cancelled dialog gives an empty name, and both that and a missing file return without a
    // message.
    if (file.isEmpty() || !QFile::exists(file))
        return;
    SafetyNet::run(m_services.prompter(), this, [&] {
        // The file goes into the current row's id, stamped with the operator's name and the
        // current time; the result decides between the success and error message.
        const bool imported = ListTemplateManager(m_services.db())
                                  .importFile(row->id, file, m_services.operatorSession().name,
                                              QDateTime::currentDateTime());
        if (imported)
            m_services.prompter().inform(this, QStringLiteral("打印样式导入成功！"), kFileCaption);
        else
            m_services.prompter().error(this, QStringLiteral("打印样式导入失败！"), kFileCaption);
    });
}

void TFrmReport::exportTemplate()
{
    if (const std::optional<ListTemplateRow> row = rowToWorkOn())
        ExportTemplateFile(this, m_services, *row, m_chooseSave, kFileCaption);
}

void TFrmReport::restoreTemplate()
{
    const std::optional<ListTemplateRow> row = rowToWorkOn();
    if (!row || !RequireRight(m_services, Rights::PrintStyleEdit, this))
        return;
    Prompter& prompter = m_services.prompter();
    // Whether a shipped design exists depends only on the template code.
    if (!ListTemplateManager::hasShippedDesign(row->code)) {
        prompter.inform(this, QStringLiteral("该打印样式没有系统自带的样式可以恢复！"), kCaption);
        return;
    }
    // The confirmation defaults to No because the current design is overwritten.
    if (!prompter.confirm(this, QStringLiteral("您确定要将“%1”恢复为系统自带的样式吗？注意：当前样式将被覆盖！").arg(row->name),
                          kCaption, Prompter::Answer::No))
        return;
    SafetyNet::run(prompter, this, [&] {
        if (ListTemplateManager(m_services.db())
                .restoreShipped(row->id, m_services.operatorSession().name, QDateTime::currentDateTime()))
            prompter.inform(this, QStringLiteral("打印样式已恢复为系统自带的样式！"), kCaption);
        // The list reloads, keeping the same row, whether or not the restore reported success.
        reloadKeeping(row->id);
    });
}

void TFrmReport::keyPressEvent(QKeyEvent* event)
{
    static const QHash<int, const char*> keys = {
        {Qt::Key_F1, "act_First"}, {Qt::Key_F2, "act_Prior"}, {Qt::Key_F3, "act_Next"},
        {Qt::Key_F4, "act_Last"},  {Qt::Key_F5, "act_Refresh"},
    };
    // F1-F5 work only without modifiers and outside editing, and the key is taken even if the
    // action is not found.
    if (!m_editing && event->modifiers() == Qt::NoModifier && keys.contains(event->key())) {
        if (auto* a = findChild<QAction*>(QString::fromLatin1(keys.value(event->key()))))
            a->trigger();
        return;
    }
    // The find shortcut still opens the grid's find dialog while editing.
    if (event->matches(QKeySequence::Find)) {
        m_grid->showFindDialog();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qm
