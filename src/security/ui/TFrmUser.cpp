/*
 * Shows the operator list from a lazily read SQL model in a grid, with an edit panel of boxes and
 * check boxes below it. UserWindowController keeps the browse or edit mode and carries out add,
 * edit, save and delete. This window hands it the form and the chosen ids through callbacks, and
 * redraws itself through the controller's mode listener. Moving the grid's row reads that operator
 * afresh from the store into the boxes. In edit mode the grid is disabled and the boxes take
 * input. Saving or deleting refreshes the rights window of the same owner, and closing the window
 * closes that rights window too.
 */
#include "security/ui/TFrmUser.h"

#include "security/Services.h"
#include "security/ui/RequireRight.h"
#include "security/ui/TFrmUserRight.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "security/ui/RecordWindowUi.h"
#include "widgets/EnterWalk.h"
#include "widgets/SafetyNet.h"
#include "widgets/SettingStyles.h"
#include "widgets/WindowActions.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/LazySqlModel.h"
#include "core/Prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

namespace {

// The section of the grid layout in Config.ini.
const QString kLayoutSection = QStringLiteral("FrmUser");
// Stands for a stored password in the password box; never a password.
const QString kPasswordMask(8, QLatin1Char('*'));

} // namespace

// Qt::Window gives this widget a frame of its own while the parent still owns it, which is how
// find() locates it among the owner's direct children.
TFrmUser::TFrmUser(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_services(services),
      m_controller(services),
      m_model(new LazySqlModel(services.db(), this))
{
    setObjectName(QStringLiteral("TFrmUser"));
    setWindowTitle(QStringLiteral("用户管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The widgets must exist before the listener below can fire, because modeChanged() and
    // refresh() touch every box and action.
    buildUi();
    // Each change of mode in the controller reruns modeChanged(), so read-only boxes, the grid's
    // enabled state and the actions follow the controller.
    m_controller.setModeListener([this](RecordWindowController::Mode) { modeChanged(); });
    // Gives the controller a function that builds the form from the current boxes whenever it asks
    // for one.
    m_controller.setForm([this] {
        // An untouched password box keeps the stored password; a new row
        // always takes what was typed.
        UserWindowController::Form form{editedUser(), std::nullopt};
        // m_passwordTyped is set only by textEdited, so the mask that showUser() writes never
        // counts as a typed password.
        if (m_controller.isAdding() || m_passwordTyped)
            form.password = A_PassWord->text();
        return form;
    });
    // Maps each selected grid row to its A_ID, so the controller works on ids rather than on grid
    // positions.
    m_controller.setChosenIds([this] {
        QList<int> ids;
        for (int row : GridUser->selectedRows())
            ids << m_model->rowValue(row, QStringLiteral("A_ID")).toInt();
        return ids;
    });
    // Sets the read-only state and the actions for the starting mode before the first read, which
    // fills the boxes.
    modeChanged();
    refresh();
}

TFrmUser::~TFrmUser() = default;

TFrmUser* TFrmUser::find(QWidget* owner)
{
    // Searches only the owner's direct children, so a window made with another parent is not
    // found; a null owner gives nullptr.
    return owner ? owner->findChild<TFrmUser*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* TFrmUser::owner()
{
    // Without a parent the window stands in as owner, so the rights windows become its own
    // children and TFrmUserRight::find(owner()) still finds them.
    return parentWidget() ? parentWidget() : this;
}

void TFrmUser::buildUi()
{
    Prompter& prompter = m_services.prompter();
    Act_Add = AddWindowAction(this, prompter, {"Act_Add", QStringLiteral("新增"), {}, QStyle::SP_FileIcon},
                              [this] { add(); });
    Act_Edit = AddWindowAction(this, prompter,
                               {"Act_Edit", QStringLiteral("编辑"), {}, QStyle::SP_FileDialogContentsView},
                               [this] { edit(); });
    Act_Delete = AddWindowAction(this, prompter, {"Act_Delete", QStringLiteral("删除"), {}, QStyle::SP_TrashIcon},
                                 [this] { remove(); });
    Act_Save = AddWindowAction(this, prompter,
                               {"Act_Save", QStringLiteral("存盘"), QKeySequence(Qt::CTRL | Qt::Key_S),
                                QStyle::SP_DialogSaveButton},
                               [this] { save(); });
    Act_Cancel = AddWindowAction(this, prompter,
                                 {"Act_Cancel", QStringLiteral("撤销"), {}, QStyle::SP_DialogCancelButton},
                                 [this] { cancel(); });
    Act_Refresh = AddWindowAction(this, prompter,
                                  {"Act_Refresh", QStringLiteral("刷新"), {}, QStyle::SP_BrowserReload},
                                  [this] { refresh(); });
    Act_Find = AddWindowAction(this, prompter,
                               {"Act_Find", QStringLiteral("查找"), {}, QStyle::SP_FileDialogContentsView},
                               [this] { GridUser->showFindDialog(); });
    Act_Filter = AddWindowAction(this, prompter,
                                 {"Act_Filter", QStringLiteral("过滤"), {}, QStyle::SP_FileDialogListView},
                                 [this] { GridUser->showFilterDialog(); });
    Act_Right = AddWindowAction(this, prompter,
                                {"Act_Right", QStringLiteral("权限分配"), {}, QStyle::SP_DialogApplyButton},
                                [this] { assignRights(); });
    Act_Close = AddWindowAction(this, prompter,
                                {"Act_Close", QStringLiteral("退出"), QKeySequence(Qt::Key_Escape),
                                 QStyle::SP_DialogCloseButton},
                                [this] { close(); });
    // Overwrites the shortcuts of the first four navigation specs with F1 to F4. moves[0..3] below
    // are read in the same order, so F1 goes to First and F4 to Last.
    NavigationSpecs navigation = RecordNavigationSpecs();
    const Qt::Key keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4};
    for (int i = 0; i < 4; ++i)
        navigation[i].shortcut = QKeySequence(keys[i]);
    const QList<QAction*> moves = AddNavigationActions(this, m_controller, navigation,
                                                       [this](RecordWindowController::Step step) { go(step); });
    Act_First = moves[0];
    Act_Prior = moves[1];
    Act_Next = moves[2];
    Act_Last = moves[3];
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
    ToolBar1->addAction(Act_Right);
    ToolBar1->addSeparator();
    ToolBar1->addActions({Act_First, Act_Prior, Act_Next, Act_Last});
    ToolBar1->addSeparator();
    ToolBar1->addAction(Act_Close);

    // Only these columns are shown. A_ID and A_Lock are still read from each row, by rowValue and
    // by the colorizer, so the list statement must select them.
    m_model->setColumns({
        {QStringLiteral("A_Code"), QStringLiteral("代码"), ColumnKind::Text, {}, {}, {}, 90},
        {QStringLiteral("A_Name"), QStringLiteral("名称"), ColumnKind::Text, {}, {}, {}, 120},
        {QStringLiteral("A_State"), QStringLiteral("帐户已停用"), ColumnKind::YesNo, {}, {}, {}, 80},
        {QStringLiteral("A_Flag"), QStringLiteral("超级用户"), ColumnKind::YesNo, {}, {}, {}, 70},
        {QStringLiteral("A_LookSelf"), QStringLiteral("只允许查看自己的单"), ColumnKind::YesNo, {}, {}, {}, 120},
        {QStringLiteral("A_EditSelf"), QStringLiteral("只允许修改自己的单"), ColumnKind::YesNo, {}, {}, {}, 120},
        {QStringLiteral("A_LookSell"), QStringLiteral("只允许查看自己的客户"), ColumnKind::YesNo, {}, {}, {}, 130},
        {QStringLiteral("A_Memo"), QStringLiteral("备注"), ColumnKind::Text, {}, {}, {}, 160},
    });
    // The built-in administrator stands out: it cannot be removed.
    m_model->setRowColorizer([](const QSqlRecord& row) -> std::optional<RowColors> {
        // A zero A_Lock keeps the grid's normal colours. Any other value paints the row with red
        // as the second colour and leaves the first at its default.
        if (row.value(QStringLiteral("A_Lock")).toInt() == 0)
            return std::nullopt;
        return RowColors{QColor(), QColor(Qt::red)};
    });
    GridUser = new DataGrid(this);
    GridUser->setObjectName(QStringLiteral("GridUser"));
    GridUser->setModel(m_model);
    // A_ID is the key the grid uses for its rows.
    GridUser->setKeyField(QStringLiteral("A_ID"));
    GridUser->horizontalHeader()->setStretchLastSection(true);
    // "全选" joins the grid's own find and filter entries in its pop-up menu.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    GridUser->addAction(separator);
    GridUser->addAction(Act_SelectAll);
    // Layouts are read from Config.ini in the store's folder; the resource file supplies the
    // defaults. The layout menu is attached before the saved layout is restored.
    m_layouts = std::make_unique<GridLayoutStore>(m_services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    m_layouts->attachLayoutMenu(*GridUser, kLayoutSection);
    m_layouts->RestoreGridLayout(*GridUser, kLayoutSection);

    // Each box reports to eventFilter(). Codes, names and memos stop at 50 characters; the
    // password box is raised to 64 below.
    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(50);
        e->installEventFilter(this);
        return e;
    };
    A_Code = makeEdit("A_Code");
    A_Name = makeEdit("A_Name");
    A_PassWord = makeEdit("A_PassWord");
    A_PassWord->setMaxLength(64);
    A_PassWord->setEchoMode(QLineEdit::Password);
    A_Memo = makeEdit("A_Memo");
    // QCheckBox has no read-only mode, so eventFilter() swallows its clicks and toggle keys
    // whenever the window is not in edit mode.
    auto makeCheck = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        c->installEventFilter(this);
        return c;
    };
    A_State = makeCheck("A_State", QStringLiteral("帐户已停用"));
    A_Flag = makeCheck("A_Flag", QStringLiteral("超级用户(无需分配用户权限)"));
    A_LookSelf = makeCheck("A_LookSelf", QStringLiteral("只允许查看自己的单"));
    A_EditSelf = makeCheck("A_EditSelf", QStringLiteral("只允许修改自己的单"));
    A_LookSell = makeCheck("A_LookSell", QStringLiteral("只允许查看自己的客户"));

    auto makeLabel = [this](const char* name, const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    LabelCode = makeLabel("LabelCode", QStringLiteral("代码"), A_Code);
    LabelName = makeLabel("LabelName", QStringLiteral("名称"), A_Name);
    LabelPassWord = makeLabel("LabelPassWord", QStringLiteral("密码"), A_PassWord);
    auto* labelMemo = makeLabel("LabelMemo", QStringLiteral("备注"), A_Memo);
    // Code, name and password labels take the key-field style from settings; the memo label stays
    // plain.
    for (QLabel* l : {LabelCode, LabelName, LabelPassWord})
        ApplyKeyFieldStyle(*l, m_services.settings());

    auto* details = new QGroupBox(this);
    auto* grid = new QGridLayout(details);
    grid->addWidget(LabelCode, 0, 0);
    grid->addWidget(A_Code, 0, 1);
    grid->addWidget(LabelName, 0, 2);
    grid->addWidget(A_Name, 0, 3);
    grid->addWidget(LabelPassWord, 1, 0);
    grid->addWidget(A_PassWord, 1, 1);
    grid->addWidget(labelMemo, 1, 2);
    grid->addWidget(A_Memo, 1, 3);
    grid->addWidget(A_State, 2, 1);
    grid->addWidget(A_Flag, 2, 2, 1, 2);
    grid->addWidget(A_LookSelf, 3, 1);
    grid->addWidget(A_EditSelf, 3, 2);
    grid->addWidget(A_LookSell, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(ToolBar1);
    root->addWidget(GridUser, 1);
    root->addWidget(details);
    // Tab runs through the boxes in the order they sit in the panel, left to right and row by row.
    setTabOrder(A_Code, A_Name);
    setTabOrder(A_Name, A_PassWord);
    setTabOrder(A_PassWord, A_Memo);
    setTabOrder(A_Memo, A_State);
    setTabOrder(A_State, A_Flag);
    setTabOrder(A_Flag, A_LookSelf);
    setTabOrder(A_LookSelf, A_EditSelf);
    setTabOrder(A_EditSelf, A_LookSell);
    resize(820, 560);

    connect(Act_SelectAll, &QAction::triggered, this, [this] {
        // The model reads in chunks. Reading every row first lets the selection cover rows that
        // have not been fetched yet; otherwise only the loaded chunk would be selected.
        m_model->fetchAll();
        GridUser->selectAll();
    });
    // A row change in browse mode reads and shows that operator. SafetyNet::guarded passes any
    // failure to the prompter instead of out of the slot.
    connect(GridUser, &DataGrid::currentRowChanged, this,
            SafetyNet::guarded(prompter, this, [this] {
                if (!isEditing())
                    showRow(GridUser->currentRow());
            }));
    // Leaving the code box runs the duplicate check with repeatMessage false, so a refused code is
    // reported once and not on every later leave.
    connect(A_Code, &QLineEdit::editingFinished, this, SafetyNet::guarded(prompter, this, [this] { checkCode(false); }));
    // textEdited fires only for user input, never for setText, which is why it marks a real typed
    // password.
    connect(A_PassWord, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    // Enter walks on through the boxes; leaving the code checks it first.
    for (QWidget* box : std::initializer_list<QWidget*>{A_Code, A_Name, A_PassWord, A_Memo, A_State, A_Flag, A_LookSelf,
                                                        A_EditSelf, A_LookSell})
        WalkOnEnter(box, box == A_Code ? std::function<bool()>([this] { return checkCode(true); }) : nullptr);
}

void TFrmUser::refresh()
{
    // While editing, the list is not reread, so the boxes' unsaved values are never replaced by a
    // stored row.
    if (isEditing())
        return;
    SafetyNet::run(m_services.prompter(), this, [this] {
        // The first call sets the query and starts at row 0; each later call only rereads the
        // existing query.
        if (m_model->hasQuery()) {
            GridUser->refresh();
        } else {
            m_model->setQuery(UserStore::listStatement());
            GridUser->setCurrentRow(0);
        }
    });
    // Runs even when the read failed, so the boxes and actions match whatever rows the grid now
    // holds.
    showRow(GridUser->currentRow());
}

int TFrmUser::rowCount() const
{
    return m_model->rowCount();
}

void TFrmUser::locate(int id)
{
    // An id of 0 or an id not in the list falls back to row 0. For example, 0 with five rows gives
    // row 0, and any id on an empty list gives -1.
    int row = id == 0 ? -1 : m_model->findRow(QStringLiteral("A_ID"), id);
    if (row < 0 && rowCount() > 0)
        row = 0;
    {
        // Blocked so currentRowChanged does not show the row a second time, since showRow() below
        // does it once directly.
        const QSignalBlocker block(GridUser);
        GridUser->setCurrentRow(row);
    }
    showRow(row);
}

std::optional<UserRow> TFrmUser::currentUser()
{
    return userAt(GridUser->currentRow());
}

std::optional<UserRow> TFrmUser::userAt(int row)
{
    // Out-of-range rows, including -1 from an empty grid, give nullopt without touching the store.
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    // Read afresh: the grid shows no password, and another seat may have
    // changed the row since the list was read.
    std::optional<UserRow> user;
    // A failed read is reported by SafetyNet and leaves nullopt, so the window shows blank boxes.
    SafetyNet::run(m_services.prompter(), this, [&] {
        user = m_controller.store().findId(m_model->rowValue(row, QStringLiteral("A_ID")).toInt());
    });
    return user;
}

void TFrmUser::showRow(int row)
{
    const std::optional<UserRow> user = userAt(row);
    // The controller gets the row count and position before the user, since navigation and the
    // enabled actions depend on both.
    m_controller.setRows(rowCount(), row);
    m_controller.setCurrentUser(user);
    // nullopt shows a default UserRow, which clears every box and check box.
    showUser(user.value_or(UserRow{}));
    updateActions();
}

void TFrmUser::showUser(const UserRow& user)
{
    A_Code->setText(user.code);
    A_Name->setText(user.name);
    // The stored password is never shown: a non-empty one becomes the mask and an empty one leaves
    // the box blank.
    A_PassWord->setText(user.password.isEmpty() ? QString() : kPasswordMask);
    A_Memo->setText(user.memo);
    A_State->setChecked(user.disabled);
    A_Flag->setChecked(user.superUser);
    A_LookSelf->setChecked(user.lookSelf);
    A_EditSelf->setChecked(user.editSelf);
    A_LookSell->setChecked(user.lookSell);
    // Cleared so that an earlier typed password does not carry over to the next row.
    m_passwordTyped = false;
}

void TFrmUser::modeChanged()
{
    const bool editing = isEditing();
    // Check boxes are left enabled here; eventFilter() blocks them outside edit mode instead.
    for (QLineEdit* e : {A_Code, A_Name, A_PassWord, A_Memo})
        e->setReadOnly(!editing);
    // The grid is disabled in edit mode so the current row cannot move away from the record being
    // edited.
    GridUser->setEnabled(!editing);
    updateActions();
}

void TFrmUser::updateActions()
{
    const bool editing = isEditing();
    // Add, Refresh and Filter need no rows. The actions that act on a row, or move between rows,
    // need at least one.
    const bool any = rowCount() > 0;
    Act_Add->setEnabled(!editing);
    Act_Edit->setEnabled(!editing && any);
    Act_Delete->setEnabled(!editing && any);
    Act_Refresh->setEnabled(!editing);
    Act_Find->setEnabled(!editing && any);
    Act_Filter->setEnabled(!editing);
    Act_Right->setEnabled(!editing && any);
    for (QAction* a : {Act_First, Act_Prior, Act_Next, Act_Last})
        a->setEnabled(!editing && any);
    Act_Save->setEnabled(editing);
    Act_Cancel->setEnabled(editing);
}

void TFrmUser::go(RecordWindowController::Step step)
{
    // The list reads in chunks: the last row is known once all are read.
    if (step == RecordWindowController::Step::Last)
        m_model->fetchAll();
    // The controller picks the target row from the current count and position; nullopt leaves the
    // row where it is.
    m_controller.setRows(rowCount(), GridUser->currentRow());
    if (const std::optional<int> row = m_controller.rowFor(step))
        move(*row);
}

void TFrmUser::move(int to)
{
    // The list does not move while editing, and nothing moves on an empty list.
    if (isEditing() || rowCount() == 0)
        return;
    // Clamped into range: with five rows, a target of 7 becomes 4 and a target of -1 becomes 0.
    GridUser->setCurrentRow(std::clamp(to, 0, rowCount() - 1));
}

void TFrmUser::add()
{
    // The controller needs the current operator before add(), which may refuse.
    m_controller.setCurrentUser(currentUser());
    if (!m_controller.add(this))
        return;
    showUser(m_controller.edited());
    // Forgetting the last checked code makes the first duplicate found on this record always
    // report.
    m_checkedCode.clear();
    A_Code->setFocus();
}

void TFrmUser::edit()
{
    m_controller.setCurrentUser(currentUser());
    if (!m_controller.edit(this))
        return;
    showUser(m_controller.edited());
    m_checkedCode.clear();
    A_Code->setFocus();
    A_Code->selectAll();
}

// Starts from the controller's edited copy, so its id and built-in flag carry over. The password
// is not set here; setForm decides it.
UserRow TFrmUser::editedUser() const
{
    UserRow u = m_controller.edited();
    u.code = A_Code->text();
    u.name = A_Name->text();
    u.memo = A_Memo->text();
    u.disabled = A_State->isChecked();
    u.superUser = A_Flag->isChecked();
    u.lookSelf = A_LookSelf->isChecked();
    u.editSelf = A_EditSelf->isChecked();
    u.lookSell = A_LookSell->isChecked();
    return u;
}

QWidget* TFrmUser::fieldWidget(UserField field) const
{
    // Memo and the view-limit check boxes return nullptr, so a refusal on those fields moves focus
    // nowhere.
    switch (field) {
    case UserField::Code: return A_Code;
    case UserField::Name: return A_Name;
    case UserField::Password: return A_PassWord;
    case UserField::State: return A_State;
    case UserField::Flag: return A_Flag;
    case UserField::None: break;
    }
    return nullptr;
}

bool TFrmUser::checkCode(bool repeatMessage)
{
    // Outside edit mode and for an empty code the check passes; an empty code is left for save()
    // to judge.
    if (!isEditing())
        return true;
    const QString code = A_Code->text().trimmed();
    if (code.isEmpty())
        return true;
    bool taken = false;
    // A failed store query returns false, which also stops the Enter walk at the code box.
    if (!SafetyNet::run(m_services.prompter(), this,
                        [&] { taken = m_controller.store().codeTaken(code, m_controller.edited().id); }))
        return false;
    // Leaving the box says it once; Enter on the same code says it again.
    if (taken && (repeatMessage || code != m_checkedCode)) {
        m_services.prompter().inform(this, QStringLiteral("重复的用户编号，请重新输入！"), m_controller.texts().messageCaption);
        A_Code->setFocus();
        A_Code->selectAll();
    }
    m_checkedCode = code;
    return !taken;
}

bool TFrmUser::save()
{
    // Outside edit mode there is nothing to save, which counts as success for callers such as
    // closing.
    if (!isEditing())
        return true;
    if (!m_controller.save(this)) {
        if (QWidget* w = fieldWidget(m_controller.refusedField()))
            w->setFocus();
        // Recording the refused code keeps the following leave of the code box from reporting the
        // same duplicate again.
        if (m_controller.refusedField() == UserField::Code)
            m_checkedCode = A_Code->text().trimmed();
        return false;
    }
    // refresh() rereads only outside edit mode, so it depends on a successful save having ended
    // edit mode; locate() then moves to the saved record.
    refresh();
    locate(m_controller.returnId());
    // A new operator or a changed super-user flag changes whom rights go to.
    if (TFrmUserRight* rights = TFrmUserRight::find(owner()))
        rights->refresh();
    return true;
}

void TFrmUser::cancel()
{
    // After an undo the list moves back to the record the controller returns.
    if (m_controller.cancel(this))
        locate(m_controller.returnId());
}

void TFrmUser::remove()
{
    m_controller.setCurrentUser(currentUser());
    // The position is taken before the delete. move() below clamps it, so deleting row 4 of 5
    // lands on the new last row, 3.
    const int row = GridUser->currentRow();
    if (!m_controller.remove(this))
        return;
    refresh();
    move(row);
    if (TFrmUserRight* rights = TFrmUserRight::find(owner()))
        rights->refresh();
}

void TFrmUser::assignRights()
{
    m_controller.setCurrentUser(currentUser());
    // The rights window opens on this operator's code, or is brought forward if it is already
    // open.
    if (m_controller.mayAssignRights(this))
        TFrmUserRight::showFor(m_services, owner(), m_controller.currentUser()->code);
}

void TFrmUser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows requested by the program reread the list. Spontaneous ones, such as a restore by
    // the window system, keep the current rows.
    if (!event->spontaneous())
        refresh();
}

void TFrmUser::closeEvent(QCloseEvent* event)
{
    // CloseRecordWindow may refuse, for example over pending changes. The layout is saved and the
    // rights window closed only once closing goes ahead.
    if (!CloseRecordWindow(this, m_controller)) {
        event->ignore();
        return;
    }
    m_layouts->SaveGridLayout(*GridUser, kLayoutSection);
    if (TFrmUserRight* rights = TFrmUserRight::find(owner()))
        rights->close();
    event->accept();
}

bool TFrmUser::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* check = qobject_cast<QCheckBox*>(watched);
    if (check) {
        // A double click counts as a press, so it is blocked just like a single click.
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        const bool release = type == QEvent::MouseButtonRelease;
        bool toggleKey = false;
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            toggleKey = key == Qt::Key_Space || key == Qt::Key_Select;
        }
        if (press || release || toggleKey) {
            // Outside edit mode the boxes only show the row.
            if (!isEditing())
                return true;
            // The administrator must stay an enabled super-user.
            if (m_controller.edited().builtIn && (check == A_State || check == A_Flag)) {
                // The message is shown only on the press or key press, so one click or keystroke
                // gives one message rather than a second one on release.
                if (press || type == QEvent::KeyPress)
                    m_services.prompter().inform(this,
                                                 check == A_State ? QStringLiteral("系统管理员用户，不能将该用户停用！")
                                                                  : QStringLiteral("系统管理员用户，不能取消超级用户权限！"),
                                                 m_controller.texts().messageCaption);
                return true;
            }
        }
    }
    // The selection is deferred to the event loop so it runs after the line edit has handled its
    // own focus and click. Typing then overwrites the mask in one go.
    if (type == QEvent::FocusIn && watched == A_PassWord && isEditing() && !m_passwordTyped) {
        // Typing replaces the stand-in for the stored password.
        QTimer::singleShot(0, A_PassWord, [this] { A_PassWord->selectAll(); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
