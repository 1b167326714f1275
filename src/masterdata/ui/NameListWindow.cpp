/*
 * Edits one name list in a window: a DataGrid over a LazySqlModel lists the names, the boxes below
 * show the current row, and a NameListController holds the mode and does the add, edit, save,
 * cancel and delete work. The controller calls back here for the form's values, the selected ids
 * and each mode change. With kind.typed the window keeps pick lists one type at a time, chosen
 * from TypeList or a link, and the extra boxes follow PickListExtrasFor of that type; otherwise it
 * keeps product categories with a name and a memo. Row moves go through locate and showRow, which
 * keep the controller's row position and current id in step with the grid. While editing, the
 * grid, the type choice and the list commands are disabled, so the form cannot be replaced under
 * the user.
 */
#include "masterdata/ui/NameListWindow.h"

#include "security/Services.h"
#include "security/ui/RecordWindowUi.h"
#include "store/DataStore.h"
#include "widgets/DataGrid.h"
#include "widgets/EnterWalk.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/LazySqlModel.h"
#include "widgets/SafetyNet.h"
#include "widgets/SettingStyles.h"
#include "widgets/WindowActions.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

const QColor kBrowseText(0x80, 0x80, 0x80);

// Shown boxes read grey while they only show the row, black while edited.
void setTextShade(QWidget* box, bool editing)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, editing ? QColor(Qt::black) : kBrowseText);
    box->setPalette(palette);
}

QString pointsText(const std::optional<double>& points)
{
    // Up to 15 significant digits: a stored 0.02 shows as "0.02", and an unset value shows as an
    // empty box.
    return points ? QString::number(*points, 'g', 15) : QString();
}

} // namespace

// The layout section depends on the kind, so the two windows keep separate saved grid layouts.
NameListWindow::NameListWindow(Services& services, NameListKind kind, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_services(services),
      m_kind(kind),
      m_controller(services, kind),
      m_layoutSection(kind.typed ? QStringLiteral("FrmOptions") : QStringLiteral("FrmProductType")),
      m_model(new LazySqlModel(services.db(), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // These callbacks are only stored here. The controller calls them later to report mode
    // changes, read the form and collect the A_ID of each selected grid row.
    m_controller.setModeListener([this](RecordWindowController::Mode) { modeChanged(); });
    m_controller.setForm([this] { return formRow(); });
    m_controller.setChosenIds([this] {
        QList<qint64> ids;
        for (int row : Grid->selectedRows())
            ids << m_model->rowValue(row, QStringLiteral("A_ID")).toLongLong();
        return ids;
    });
    // This is the first load. Pick lists open on the first type, which also runs the query;
    // categories just read the list. modeChanged then sets the boxes and actions for the
    // controller's starting mode.
    if (m_kind.typed)
        chooseType(PickListTypes().first());
    else
        refresh();
    modeChanged();
}

NameListWindow::~NameListWindow() = default;

void NameListWindow::buildUi()
{
    Prompter& prompter = m_services.prompter();
    // Each command goes through AddWindowAction with the prompter, and its tooltip shows the
    // shortcut in the platform's native text, for example Ctrl+S for save.
    auto action = [&](const char* name, const QString& text, QKeySequence key, QStyle::StandardPixmap icon,
                      std::function<void()> run) {
        QAction* a = AddWindowAction(this, prompter, {name, text, key, icon}, std::move(run));
        a->setToolTip(QStringLiteral("快捷键：%1").arg(key.toString(QKeySequence::NativeText)));
        return a;
    };
    Act_Add = action("Act_Add", QStringLiteral("新增"), QKeySequence(Qt::CTRL | Qt::Key_A), QStyle::SP_FileIcon,
                     [this] { add(); });
    Act_Edit = action("Act_Edit", QStringLiteral("编辑"), QKeySequence(Qt::CTRL | Qt::Key_E),
                      QStyle::SP_FileDialogContentsView, [this] { edit(); });
    Act_Delete = action("Act_Delete", QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_D), QStyle::SP_TrashIcon,
                        [this] { remove(); });
    Act_Save = action("Act_Save", QStringLiteral("存盘"), QKeySequence(Qt::CTRL | Qt::Key_S),
                      QStyle::SP_DialogSaveButton, [this] { save(); });
    Act_Cancel = action("Act_Cancel", QStringLiteral("撤销"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                        QStyle::SP_DialogCancelButton, [this] { cancel(); });
    Act_Refresh = action("Act_Refresh", QStringLiteral("刷新"), QKeySequence(Qt::Key_F5), QStyle::SP_BrowserReload,
                         [this] { refresh(); });
    Act_Find = action("Act_Find", QStringLiteral("查找"), QKeySequence(Qt::CTRL | Qt::Key_F),
                      QStyle::SP_FileDialogContentsView, [this] { find(false); });
    Act_Filter = action("Act_Filter", QStringLiteral("过滤"), QKeySequence(Qt::CTRL | Qt::Key_M),
                        QStyle::SP_FileDialogListView, [this] { find(true); });
    Act_Close = action("Act_Close", QStringLiteral("关闭"), QKeySequence(Qt::Key_Escape),
                       QStyle::SP_DialogCloseButton, [this] { close(); });
    // Select all is not made through AddWindowAction, so it has no shortcut or tooltip; it is only
    // added to the grid's actions below, after a separator.
    Act_SelectAll = new QAction(QStringLiteral("全选"), this);
    Act_SelectAll->setObjectName(QStringLiteral("Act_SelectAll"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addActions({Act_Add, Act_Edit, Act_Delete});
    ToolBar1->addSeparator();
    ToolBar1->addActions({Act_Save, Act_Cancel});
    ToolBar1->addSeparator();
    ToolBar1->addActions({Act_Refresh, Act_Find, Act_Filter});
    ToolBar1->addSeparator();
    ToolBar1->addAction(Act_Close);

    // Pick lists show one column, whose title chooseType replaces with the chosen type; categories
    // show the name and the memo.
    if (m_kind.typed)
        m_model->setColumns({{QStringLiteral("A_Name"), QStringLiteral("单位"), ColumnKind::Text, {}, {}, {}, 240}});
    else
        m_model->setColumns({
            {QStringLiteral("A_Name"), QStringLiteral("类别名称"), ColumnKind::Text, {}, {}, {}, 200},
            {QStringLiteral("A_Memo"), QStringLiteral("备注"), ColumnKind::Text, {}, {}, {}, 240},
        });
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(m_model);
    Grid->setKeyField(QStringLiteral("A_ID"));
    Grid->horizontalHeader()->setStretchLastSection(true);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    Grid->addAction(separator);
    Grid->addAction(Act_SelectAll);
    Grid->addAction(Act_Delete);
    // The store folder's config ini and a resource ini are given to GridLayoutStore. The layout
    // menu is attached before the saved layout under this kind's section is restored.
    m_layouts = std::make_unique<GridLayoutStore>(m_services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    m_layouts->attachLayoutMenu(*Grid, m_layoutSection);
    m_layouts->RestoreGridLayout(*Grid, m_layoutSection);

    auto* details = new QGroupBox(this);
    auto* form = new QGridLayout(details);
    A_Name = new QLineEdit(details);
    A_Name->setObjectName(QStringLiteral("A_Name"));
    A_Name->setMaxLength(m_kind.typed ? 255 : 50);
    A_Memo = new QLineEdit(details);
    A_Memo->setObjectName(QStringLiteral("A_Memo"));
    A_Memo->setMaxLength(50);
    LabelName = new QLabel(m_kind.typed ? QStringLiteral("名  称：") : QStringLiteral("名    称："), details);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->setBuddy(A_Name);
    QList<QWidget*> walk;
    if (m_kind.typed) {
        buildTypeBoxes(details);
        form->addWidget(LabelType, 0, 0);
        form->addWidget(TypeList, 0, 1);
        form->addWidget(LabelName, 1, 0);
        form->addWidget(A_Name, 1, 1);
        form->addWidget(LabelExtra, 2, 0);
        auto* extras = new QHBoxLayout;
        extras->addWidget(A_Scheme);
        extras->addWidget(LabelPoints);
        extras->addWidget(A_Points);
        extras->addWidget(LabelPointsNote);
        extras->addWidget(A_Memo, 1);
        form->addLayout(extras, 2, 1);
        auto* help = new QLabel(details);
        help->setObjectName(QStringLiteral("TypeLinks"));
        // The links on a line of their own, so none is broken in two.
        QString links = QStringLiteral("在类型中选择需要设置的数据，此处可设置：<br>");
        // Each name becomes a link whose href is the name itself, so linkActivated hands
        // chooseType the type, and chooseType ignores any name not in PickListTypes.
        for (const char16_t* type : {u"单位", u"省份", u"颜色", u"业务员", u"送货车号", u"客户类型", u"付款方式",
                                     u"托运公司", u"城市", u"送货司机", u"特殊符号"})
            links += QStringLiteral("<a href=\"%1\">[%1]</a> ").arg(QString::fromUtf16(type));
        help->setText(links);
        help->setWordWrap(true);
        help->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // A click in edit mode changes nothing: the type is fixed while a value is edited.
        connect(help, &QLabel::linkActivated, this, [this](const QString& type) {
            if (!isEditing())
                chooseType(type);
        });
        form->addWidget(help, 3, 0, 1, 2);
        // Only these boxes go to WalkOnEnter, in this order; the type combo is not among them.
        walk = {A_Name, A_Scheme, A_Points, A_Memo};
    } else {
        auto* labelMemo = new QLabel(QStringLiteral("备    注："), details);
        labelMemo->setBuddy(A_Memo);
        form->addWidget(LabelName, 0, 0);
        form->addWidget(A_Name, 0, 1);
        form->addWidget(labelMemo, 1, 0);
        form->addWidget(A_Memo, 1, 1);
        // Categories mark the name label with the key-field style; pick lists mark the type label
        // instead, in buildTypeBoxes.
        ApplyKeyFieldStyle(*LabelName, m_services.settings());
        walk = {A_Name, A_Memo};
    }
    form->setColumnStretch(1, 1);
    for (QWidget* box : walk)
        WalkOnEnter(box);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(ToolBar1);
    root->addWidget(Grid, 1);
    root->addWidget(details);
    resize(m_kind.typed ? 620 : 520, 480);

    // fetchAll runs first, so rows the lazy model has not read yet are selected too.
    connect(Act_SelectAll, &QAction::triggered, this, [this] {
        m_model->fetchAll();
        Grid->selectAll();
    });
    // Row changes are ignored while editing so the edited values stay in the boxes; the slot runs
    // inside SafetyNet::guarded with the prompter.
    connect(Grid, &DataGrid::currentRowChanged, this, SafetyNet::guarded(prompter, this, [this] {
                if (!isEditing())
                    showRow(Grid->currentRow());
            }));
}

void NameListWindow::buildTypeBoxes(QWidget* parent)
{
    TypeList = new QComboBox(parent);
    TypeList->setObjectName(QStringLiteral("TypeList"));
    TypeList->addItems(PickListTypes());
    LabelType = new QLabel(QStringLiteral("类  型："), parent);
    LabelType->setBuddy(TypeList);
    ApplyKeyFieldStyle(*LabelType, m_services.settings());
    LabelExtra = new QLabel(parent);
    LabelExtra->setObjectName(QStringLiteral("LabelExtra"));
    A_Scheme = new QComboBox(parent);
    A_Scheme->setObjectName(QStringLiteral("A_Scheme"));
    A_Scheme->addItems({QStringLiteral("利润"), QStringLiteral("营业额")});
    LabelPoints = new QLabel(QStringLiteral("提成点数："), parent);
    A_Points = new QLineEdit(parent);
    A_Points->setObjectName(QStringLiteral("A_Points"));
    auto* validator = new QDoubleValidator(0, 1e6, 6, A_Points);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    A_Points->setValidator(validator);
    LabelPointsNote = new QLabel(QStringLiteral("(0.02=2%)"), parent);
    // The other labels of the form take the type label's font.
    for (QLabel* label : {LabelName, LabelExtra, LabelPoints})
        label->setFont(LabelType->font());
    // This is connected after addItems, so filling the combo, which makes its first item current,
    // does not call chooseType while the window is still being built.
    connect(TypeList, &QComboBox::currentTextChanged, this, [this](const QString& type) { chooseType(type); });
}

void NameListWindow::chooseType(const QString& type)
{
    // Categories, edit mode or a name outside PickListTypes leave everything as it is.
    if (!m_kind.typed || isEditing() || !PickListTypes().contains(type))
        return;
    {
        // Signals are blocked so that setting the text does not emit currentTextChanged and call
        // chooseType again.
        const QSignalBlocker block(TypeList);
        TypeList->setCurrentText(type);
    }
    // The type must be set before the query, because listParams reads m_controller.type().
    // locate(0) then picks the first row, or none if the list is empty.
    m_controller.setType(type);
    Grid->setColumnTitle(QStringLiteral("A_Name"), type);
    showExtras();
    SafetyNet::run(m_services.prompter(), this, [this] {
        m_model->setQuery(m_controller.store().listStatement(), m_controller.store().listParams(m_controller.type()));
    });
    locate(0);
}

void NameListWindow::showExtras()
{
    // The commission flag shows or hides the scheme and points widgets, and remark does the same
    // for the memo. The extra label takes the type's text and is hidden when that text is empty;
    // its buddy is whichever box follows it.
    const PickListExtras extras = PickListExtrasFor(m_controller.type());
    for (QWidget* w : std::initializer_list<QWidget*>{A_Scheme, LabelPoints, A_Points, LabelPointsNote})
        w->setVisible(extras.commission);
    A_Memo->setVisible(extras.remark);
    LabelExtra->setVisible(!extras.label.isEmpty());
    LabelExtra->setText(extras.label);
    LabelExtra->setBuddy(extras.commission ? static_cast<QWidget*>(A_Scheme) : A_Memo);
}

void NameListWindow::refresh()
{
    if (isEditing())
        return;
    // Any filter goes; the row shown stays when it is still there.
    const std::optional<qint64> current = idAt(Grid->currentRow());
    SafetyNet::run(m_services.prompter(), this, [this] {
        m_model->setQuery(m_controller.store().listStatement(), m_controller.store().listParams(m_controller.type()));
    });
    locate(current.value_or(0));
}

int NameListWindow::rowCount() const
{
    return m_model->rowCount();
}

std::optional<qint64> NameListWindow::idAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return m_model->rowValue(row, QStringLiteral("A_ID")).toLongLong();
}

void NameListWindow::locate(qint64 id)
{
    // Id 0 means no particular row. An id that is not found falls back to row 0, and an empty list
    // gives -1. For example, with 5 rows and a missing id the result is row 0; with 0 rows it is
    // -1, and showRow clears the boxes.
    int row = id == 0 ? -1 : m_model->findRow(QStringLiteral("A_ID"), id);
    if (row < 0 && rowCount() > 0)
        row = 0;
    {
        // Blocked so currentRowChanged does not run showRow as well; it runs once, below.
        const QSignalBlocker block(Grid);
        Grid->setCurrentRow(row);
    }
    showRow(row);
}

void NameListWindow::showRow(int row)
{
    // The controller gets the row count, position and id before the values are read. With no id,
    // or when nothing is read, an empty NameListRow clears the boxes.
    const std::optional<qint64> id = idAt(row);
    m_controller.setRows(rowCount(), row);
    m_controller.setCurrentId(id);
    std::optional<NameListRow> values;
    if (id)
        SafetyNet::run(m_services.prompter(), this, [&] { values = m_controller.store().row(*id); });
    showValues(values.value_or(NameListRow{}));
    updateActions();
}

void NameListWindow::showValues(const NameListRow& row)
{
    A_Name->setText(row.name);
    A_Memo->setText(row.memo);
    if (A_Scheme) {
        // A scheme that is not one of the two shows as the first.
        A_Scheme->setCurrentIndex(std::max(0, A_Scheme->findText(row.scheme)));
        A_Points->setText(pointsText(row.points));
    }
}

NameListRow NameListWindow::formRow() const
{
    NameListRow row;
    row.name = A_Name->text();
    row.memo = A_Memo->text();
    // Scheme and points are filled only for types with commission; other types leave them at
    // NameListRow's defaults. Text that does not parse, such as an empty box, leaves points unset,
    // while "0.02" gives 0.02.
    if (A_Scheme && PickListExtrasFor(m_controller.type()).commission) {
        row.scheme = A_Scheme->currentText();
        bool ok = false;
        const double points = A_Points->text().trimmed().toDouble(&ok);
        if (ok)
            row.points = points;
    }
    return row;
}

void NameListWindow::modeChanged()
{
    const bool editing = isEditing();
    // A_Points is null in the categories window, so it is skipped.
    for (QLineEdit* e : {A_Name, A_Memo, A_Points}) {
        if (!e)
            continue;
        e->setReadOnly(!editing);
        setTextShade(e, editing);
    }
    if (A_Scheme) {
        A_Scheme->setEnabled(editing);
        setTextShade(A_Scheme, editing);
    }
    if (TypeList)
        TypeList->setEnabled(!editing);
    Grid->setEnabled(!editing);
    updateActions();
}

void NameListWindow::updateActions()
{
    const bool editing = isEditing();
    // Close and Select all stay as they are in both modes.
    for (QAction* a : {Act_Add, Act_Edit, Act_Delete, Act_Refresh, Act_Find, Act_Filter})
        a->setEnabled(!editing);
    Act_Save->setEnabled(editing);
    Act_Cancel->setEnabled(editing);
}

void NameListWindow::add()
{
    // If the controller does not start adding, the form stays as shown. Otherwise the selection is
    // cleared and the boxes are emptied for a new entry.
    if (!m_controller.add(this))
        return;
    Grid->clearSelection();
    showValues(NameListRow{});
    A_Name->setFocus();
}

void NameListWindow::edit()
{
    if (rowCount() == 0)
        return;
    // The controller's id is taken from the grid right before edit, so the row on screen is the
    // one that gets edited.
    m_controller.setCurrentId(idAt(Grid->currentRow()));
    if (!m_controller.edit(this))
        return;
    Grid->clearSelection();
    A_Name->setFocus();
    A_Name->selectAll();
}

bool NameListWindow::save()
{
    // Not editing counts as success, so callers can go on.
    if (!isEditing())
        return true;
    // A failed save stays in edit mode with the focus back on the name.
    if (!m_controller.save(this)) {
        A_Name->setFocus();
        return false;
    }
    // After the list is reread, locate moves to the id the controller returns, or to the first row
    // when that id is 0 or missing.
    refresh();
    locate(m_controller.returnId());
    return true;
}

void NameListWindow::cancel()
{
    // The grid moves only when the controller leaves edit mode, and locate also puts that row's
    // stored values back into the boxes.
    if (m_controller.cancel(this))
        locate(m_controller.returnId());
}

void NameListWindow::remove()
{
    if (rowCount() == 0)
        return;
    m_controller.setCurrentId(idAt(Grid->currentRow()));
    // The index is kept so the cursor stays near the same place. Deleting row 4 of 5 leaves 4
    // rows, and clamp(4, 0, 3) gives 3, the new last row.
    const int row = Grid->currentRow();
    if (!m_controller.remove(this))
        return;
    refresh();
    if (rowCount() > 0)
        Grid->setCurrentRow(std::clamp(row, 0, rowCount() - 1));
    showRow(Grid->currentRow());
}

void NameListWindow::find(bool filter)
{
    if (filter)
        Grid->showFilterDialog({}, QStringLiteral("查询"));
    else
        Grid->showFindDialog();
}

void NameListWindow::closeEvent(QCloseEvent* event)
{
    // CloseRecordWindow can refuse, which ignores the event and keeps the window open; the grid
    // layout is saved only when the close goes ahead.
    if (!CloseRecordWindow(this, m_controller)) {
        event->ignore();
        return;
    }
    m_layouts->SaveGridLayout(*Grid, m_layoutSection);
    event->accept();
}

// The subclasses only choose the kind, object name and title.
TFrmProductType::TFrmProductType(Services& services, QWidget* parent)
    : NameListWindow(services, NameListKind::productCategories(), parent)
{
    setObjectName(QStringLiteral("TFrmProductType"));
    setWindowTitle(QStringLiteral("产品类别"));
}

TFrmOptions::TFrmOptions(Services& services, QWidget* parent)
    : NameListWindow(services, NameListKind::pickLists(), parent)
{
    setObjectName(QStringLiteral("TFrmOptions"));
    setWindowTitle(QStringLiteral("常用选项设置"));
}

} // namespace qm
