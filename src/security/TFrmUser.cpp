/*
 * A window for managing the users: a read-only grid of every user above a detail form, with the
 * rows read and written through m_store. refresh() loads the rows, filters them in memory, fills
 * the grid and puts the cursor back on the same user. In Browse mode, moving through the grid
 * shows the current row in the form. add() and edit() switch to Adding or Editing, which locks the
 * grid and unlocks the form. save() validates through checkSave() and writes the row; cancel() or
 * discard() return to the remembered row. Every command re-checks the mode and its right in the
 * system-maintenance rights string. An event filter keeps the check boxes inert outside editing,
 * protects the built-in administrator and turns Enter into a move to the next field. Closing asks
 * about unsaved edits, writes a log line and closes the rights window.
 */
#include "security/TFrmUser.h"

#include "security/Services.h"
#include "security/TFrmUserRight.h"
#include "store/DbError.h"
#include "store/SettingValue.h"
#include "widgets/Prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

namespace {

// Positions in the system-maintenance rights string.
constexpr int kRightAdd = 20;
constexpr int kRightEdit = 21;
constexpr int kRightDelete = 22;
constexpr int kRightAssign = 24;

// Used as the caption of every message this window shows.
const QString kCaption = QStringLiteral("系统信息");
// The caption of the command that opens this window: the log's detail.
const QString kCommandCaption = QStringLiteral("用户管理");
// Stands for a stored password in the password box; never a password.
const QString kPasswordMask(8, QLatin1Char('*'));

// Labels of required fields take the firm's style (settings 1126, 1127).
void applyKeyFieldStyle(QLabel* label, const SessionSettings& settings)
{
    // Only bold, italic and underline come from the setting; the label keeps its own font family
    // and size.
    const SettingValue::FontStyle style = SettingValue::toFontStyle(settings.value(1126));
    QFont font = label->font();
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    label->setFont(font);
    try {
        const SettingValue::ColorParts c = SettingValue::colorParts(SettingValue::toColor(settings.value(1127)));
        // A colour marked as a system colour is not applied, so the label keeps its palette's
        // usual text colour.
        if (!c.system) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(c.red, c.green, c.blue));
            label->setPalette(palette);
        }
    } catch (const ConversionError&) {
        // No colour of the firm's own: the label keeps the usual one.
    }
}

QTableWidgetItem* cell(const QString& text, bool red)
{
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable the cells cannot be edited, which matches the grid's NoEditTriggers.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (red)
        item->setForeground(Qt::red);
    return item;
}

QTableWidgetItem* mark(bool on, bool red)
{
    // A set flag shows a centred check mark; a clear flag shows an empty cell.
    QTableWidgetItem* item = cell(on ? QStringLiteral("√") : QString(), red);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

TFrmUser::TFrmUser(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services), m_store(services.db())
{
    setObjectName(QStringLiteral("TFrmUser"));
    setWindowTitle(QStringLiteral("用户管理"));
    // Closing deletes the window, so a later open must build a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    // The widgets must exist before refresh() fills the grid and the form.
    buildUi();
    refresh();
}

TFrmUser* TFrmUser::find(QWidget* owner)
{
    // Only a direct child of `owner` counts. A null owner gives nullptr.
    return owner ? owner->findChild<TFrmUser*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* TFrmUser::owner()
{
    // The rights window is looked up and opened under this widget, so it sits beside this window
    // under the same parent.
    return parentWidget() ? parentWidget() : this;
}

void TFrmUser::buildUi()
{
    // Adding each action to the window with WindowShortcut makes its shortcut work anywhere in the
    // window, not only while the toolbar has focus.
    auto makeAction = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* a = new QAction(style()->standardIcon(icon), text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    Act_Add = makeAction("Act_Add", QStringLiteral("新增"), QStyle::SP_FileIcon);
    Act_Edit = makeAction("Act_Edit", QStringLiteral("编辑"), QStyle::SP_FileDialogContentsView);
    Act_Delete = makeAction("Act_Delete", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    Act_Save = makeAction("Act_Save", QStringLiteral("存盘"), QStyle::SP_DialogSaveButton);
    Act_Cancel = makeAction("Act_Cancel", QStringLiteral("撤销"), QStyle::SP_DialogCancelButton);
    Act_Refresh = makeAction("Act_Refresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    Act_Find = makeAction("Act_Find", QStringLiteral("查找"), QStyle::SP_FileDialogContentsView);
    Act_Filter = makeAction("Act_Filter", QStringLiteral("过滤"), QStyle::SP_FileDialogListView);
    Act_Right = makeAction("Act_Right", QStringLiteral("权限分配"), QStyle::SP_VistaShield);
    Act_Close = makeAction("Act_Close", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    Act_First = makeAction("Act_First", QStringLiteral("首记录"), QStyle::SP_MediaSkipBackward);
    Act_Prior = makeAction("Act_Prior", QStringLiteral("上一记录"), QStyle::SP_MediaSeekBackward);
    Act_Next = makeAction("Act_Next", QStringLiteral("下一记录"), QStyle::SP_MediaSeekForward);
    Act_Last = makeAction("Act_Last", QStringLiteral("末记录"), QStyle::SP_MediaSkipForward);
    // This action is neither added to the window nor put on the toolbar, and it has no shortcut:
    // it is reached only through the grid's context menu.
    Act_SelectAll = new QAction(QStringLiteral("全选"), this);
    Act_SelectAll->setObjectName(QStringLiteral("Act_SelectAll"));
    Act_Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Escape closes through closeEvent(), which still asks about unsaved edits.
    Act_Close->setShortcut(QKeySequence(Qt::Key_Escape));
    Act_First->setShortcut(QKeySequence(Qt::Key_F1));
    Act_Prior->setShortcut(QKeySequence(Qt::Key_F2));
    Act_Next->setShortcut(QKeySequence(Qt::Key_F3));
    Act_Last->setShortcut(QKeySequence(Qt::Key_F4));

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

    GridUser = new QTableWidget(this);
    GridUser->setObjectName(QStringLiteral("GridUser"));
    // The column order here must match the setItem() order in fillGrid().
    GridUser->setColumnCount(8);
    GridUser->setHorizontalHeaderLabels({QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("帐户已停用"),
                                         QStringLiteral("超级用户"), QStringLiteral("只允许查看自己的单"),
                                         QStringLiteral("只允许修改自己的单"), QStringLiteral("只允许查看自己的客户"),
                                         QStringLiteral("备注")});
    GridUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets remove() delete several users at once.
    GridUser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridUser->verticalHeader()->setDefaultSectionSize(24);
    GridUser->horizontalHeader()->setStretchLastSection(true);
    GridUser->setAlternatingRowColors(true);
    GridUser->setContextMenuPolicy(Qt::CustomContextMenu);
    GridUser->setColumnWidth(0, 90);
    GridUser->setColumnWidth(1, 120);

    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(50);
        // The filter lets eventFilter() turn Enter into a move to the next field.
        e->installEventFilter(this);
        return e;
    };
    A_Code = makeEdit("A_Code");
    A_Name = makeEdit("A_Name");
    A_PassWord = makeEdit("A_PassWord");
    // The password box allows a longer entry than the other boxes' 50 characters.
    A_PassWord->setMaxLength(64);
    A_PassWord->setEchoMode(QLineEdit::Password);
    A_Memo = makeEdit("A_Memo");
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
    // Only the required fields' labels take the style; the memo label keeps the usual look.
    for (QLabel* l : {LabelCode, LabelName, LabelPassWord})
        applyKeyFieldStyle(l, m_services.settings());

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
    setTabOrder(A_Code, A_Name);
    setTabOrder(A_Name, A_PassWord);
    setTabOrder(A_PassWord, A_Memo);
    setTabOrder(A_Memo, A_State);
    setTabOrder(A_State, A_Flag);
    setTabOrder(A_Flag, A_LookSelf);
    setTabOrder(A_LookSelf, A_EditSelf);
    setTabOrder(A_EditSelf, A_LookSell);
    resize(820, 560);

    connect(Act_Add, &QAction::triggered, this, &TFrmUser::add);
    connect(Act_Edit, &QAction::triggered, this, &TFrmUser::edit);
    connect(Act_Delete, &QAction::triggered, this, &TFrmUser::remove);
    connect(Act_Save, &QAction::triggered, this, &TFrmUser::save);
    connect(Act_Cancel, &QAction::triggered, this, &TFrmUser::cancel);
    connect(Act_Refresh, &QAction::triggered, this, &TFrmUser::refresh);
    connect(Act_Find, &QAction::triggered, this, &TFrmUser::findRow);
    connect(Act_Filter, &QAction::triggered, this, &TFrmUser::filter);
    connect(Act_Right, &QAction::triggered, this, &TFrmUser::assignRights);
    connect(Act_Close, &QAction::triggered, this, &QWidget::close);
    // move() clamps its target. Prior on row 0 gives -1 and stays on 0; Next on the last row stays
    // there; with no current row, Prior gives -2, which clamps to 0.
    connect(Act_First, &QAction::triggered, this, [this] { move(0); });
    connect(Act_Prior, &QAction::triggered, this, [this] { move(GridUser->currentRow() - 1); });
    connect(Act_Next, &QAction::triggered, this, [this] { move(GridUser->currentRow() + 1); });
    connect(Act_Last, &QAction::triggered, this, [this] { move(GridUser->rowCount() - 1); });
    connect(Act_SelectAll, &QAction::triggered, GridUser, &QTableWidget::selectAll);
    connect(GridUser, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(Act_SelectAll);
        menu.exec(GridUser->viewport()->mapToGlobal(pos));
    });
    // The form follows the grid only in Browse mode, so the blank row appended by add() never
    // replaces the form being typed.
    connect(GridUser, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_mode == Mode::Browse)
            showRow(row);
    });
    // false: leaving the box reports a duplicate code only once per code.
    connect(A_Code, &QLineEdit::editingFinished, this, [this] { checkCode(false); });
    // textEdited fires only on typing, not on setText() in showUser(), so the flag means the
    // operator really typed a password.
    connect(A_PassWord, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    // This sets the read-only states and enables the actions before the first refresh().
    setMode(Mode::Browse);
}

void TFrmUser::refresh()
{
    // Reloading while editing would replace m_rows and drop the form's edits and the row added by
    // add(), so the call does nothing then.
    if (isEditing())
        return;
    // Id 0 when there is no current row; locate() then falls back to the first row.
    const int keep = currentUser() ? currentUser()->id : 0;
    try {
        m_rows = m_store.all();
    } catch (const DbError& e) {
        // On a database error, m_rows and the grid keep their previous contents.
        m_services.prompter().error(this, e.message());
        return;
    }
    // The filter works on the loaded rows: a case-insensitive substring match on code or name. For
    // example, "ad" keeps both "Admin" and "LOAD".
    if (!m_filter.isEmpty()) {
        QList<UserRow> shown;
        for (const UserRow& u : m_rows) {
            if (u.code.contains(m_filter, Qt::CaseInsensitive) || u.name.contains(m_filter, Qt::CaseInsensitive))
                shown.append(u);
        }
        m_rows = shown;
    }
    fillGrid();
    locate(keep);
    updateActions();
}

void TFrmUser::fillGrid()
{
    // Blocking the grid's signals stops currentCellChanged from calling showRow() for every row
    // put in.
    const QSignalBlocker block(GridUser);
    GridUser->clearContents();
    GridUser->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const UserRow& u = m_rows.at(r);
        // The built-in administrator stands out: it cannot be removed.
        const bool red = u.builtIn;
        GridUser->setItem(r, 0, cell(u.code, red));
        GridUser->setItem(r, 1, cell(u.name, red));
        GridUser->setItem(r, 2, mark(u.disabled, red));
        GridUser->setItem(r, 3, mark(u.superUser, red));
        GridUser->setItem(r, 4, mark(u.lookSelf, red));
        GridUser->setItem(r, 5, mark(u.editSelf, red));
        GridUser->setItem(r, 6, mark(u.lookSell, red));
        GridUser->setItem(r, 7, cell(u.memo, red));
    }
}

void TFrmUser::locate(int id)
{
    // The first row is used when the id is not found, such as a user deleted elsewhere. An empty
    // list gives -1, which clears the form.
    int row = m_rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).id == id)
            row = r;
    }
    {
        // Signals stay blocked here, so showRow() below runs exactly once, even when the current
        // cell did not change.
        const QSignalBlocker block(GridUser);
        GridUser->clearSelection();
        if (row >= 0)
            GridUser->setCurrentCell(row, 0);
    }
    showRow(row);
}

std::optional<UserRow> TFrmUser::currentUser() const
{
    const int row = GridUser->currentRow();
    // The bounds check matters while adding: the grid then holds one blank row more than m_rows,
    // so that row has no user.
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row);
}

void TFrmUser::showRow(int row)
{
    // A row out of range shows an empty UserRow, which blanks the form.
    showUser(row >= 0 && row < m_rows.size() ? m_rows.at(row) : UserRow{});
    updateActions();
}

void TFrmUser::showUser(const UserRow& user)
{
    A_Code->setText(user.code);
    A_Name->setText(user.name);
    // The stored password is never shown. The box shows the mask when one exists and stays empty
    // when none does; save() tells a typed password from the mask through m_passwordTyped.
    A_PassWord->setText(user.password.isEmpty() ? QString() : kPasswordMask);
    A_Memo->setText(user.memo);
    A_State->setChecked(user.disabled);
    A_Flag->setChecked(user.superUser);
    A_LookSelf->setChecked(user.lookSelf);
    A_EditSelf->setChecked(user.editSelf);
    A_LookSell->setChecked(user.lookSell);
    // The setText() calls above are not typing, so any earlier typing no longer counts.
    m_passwordTyped = false;
}

void TFrmUser::setMode(Mode mode)
{
    m_mode = mode;
    const bool editing = isEditing();
    // The check boxes are not made read-only here; eventFilter() swallows their clicks and keys
    // outside editing instead.
    for (QLineEdit* e : {A_Code, A_Name, A_PassWord, A_Memo})
        e->setReadOnly(!editing);
    // With the grid disabled, the current row cannot change in the middle of an edit.
    GridUser->setEnabled(!editing);
    updateActions();
}

void TFrmUser::updateActions()
{
    const bool editing = isEditing();
    // Commands that need a current row are disabled when the list is empty.
    const bool any = !m_rows.isEmpty();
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

void TFrmUser::move(int to)
{
    if (isEditing() || m_rows.isEmpty())
        return;
    // For example, with 5 rows a target of 7 becomes 4 and -1 becomes 0. The current column is
    // kept, or column 0 is used when there is none.
    to = std::clamp(to, 0, int(m_rows.size()) - 1);
    GridUser->clearSelection();
    GridUser->setCurrentCell(to, GridUser->currentColumn() < 0 ? 0 : GridUser->currentColumn());
}

void TFrmUser::add()
{
    // The position within the rights string identifies the right.
    if (isEditing() || !m_services.HasRight(kRightAdd, m_services.operatorSession().rightsSystem, true, this))
        return;
    // This is the row that cancel() or discard() returns to.
    m_returnId = currentUser() ? currentUser()->id : 0;
    m_edited = UserRow{};
    {
        const QSignalBlocker block(GridUser);
        // The blank row is appended to the grid without a matching entry in m_rows; fillGrid() in
        // discard() or refresh() after a save removes it.
        const int row = GridUser->rowCount();
        GridUser->insertRow(row);
        GridUser->setCurrentCell(row, 0);
    }
    showUser(m_edited);
    // Clearing the remembered code lets the first duplicate-code message appear for the new entry.
    m_checkedCode.clear();
    setMode(Mode::Adding);
    A_Code->setFocus();
}

void TFrmUser::edit()
{
    const std::optional<UserRow> user = currentUser();
    if (isEditing() || !user || !m_services.HasRight(kRightEdit, m_services.operatorSession().rightsSystem, true, this))
        return;
    m_edited = *user;
    m_returnId = user->id;
    showUser(m_edited);
    m_checkedCode.clear();
    setMode(Mode::Editing);
    A_Code->setFocus();
    // The code is selected so that typing replaces it.
    A_Code->selectAll();
}

UserRow TFrmUser::editedUser() const
{
    // Starting from m_edited keeps the fields the form cannot change, such as id and builtIn. The
    // password is taken separately because the box may only hold the mask.
    UserRow u = m_edited;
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
    if (!isEditing())
        return true;
    const QString code = A_Code->text().trimmed();
    // An empty code is left to checkSave() to refuse. A taken code or a database error returns
    // false.
    if (code.isEmpty())
        return true;
    bool taken = false;
    try {
        // The edited user's own id is excluded, so keeping one's own code is not a duplicate; a
        // new row has id 0.
        taken = m_store.codeTaken(code, m_edited.id);
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
        return false;
    }
    // Leaving the box says it once; Enter on the same code says it again.
    if (taken && (repeatMessage || code != m_checkedCode)) {
        m_services.prompter().inform(this, QStringLiteral("重复的用户编号，请重新输入！"), kCaption);
        A_Code->setFocus();
        A_Code->selectAll();
    }
    m_checkedCode = code;
    return !taken;
}

bool TFrmUser::save()
{
    if (!isEditing())
        return true;
    const UserRow user = editedUser();
    // An untouched password box keeps the stored password; a new row
    // always takes what was typed.
    std::optional<QString> password;
    if (m_mode == Mode::Adding || m_passwordTyped)
        password = A_PassWord->text();
    try {
        if (const std::optional<UserRefusal> refused = m_store.checkSave(user, password)) {
            m_services.prompter().inform(this, refused->message, kCaption);
            if (QWidget* w = fieldWidget(refused->field))
                w->setFocus();
            // Remembering the refused code stops editingFinished, which follows the focus change,
            // from reporting the same duplicate a second time.
            if (refused->field == UserField::Code)
                m_checkedCode = user.code.trimmed();
            return false;
        }
        int id = user.id;
        if (m_mode == Mode::Adding)
            id = m_store.add(user, *password).id;
        else
            m_store.change(user, password);
        // The mode must be Browse before refresh(), which does nothing while editing. locate(id)
        // then moves to the saved row, including a new one, instead of the row refresh() kept.
        setMode(Mode::Browse);
        refresh();
        locate(id);
        return true;
    } catch (const UserRefused& e) {
        m_services.prompter().inform(this, e.message(), kCaption);
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
    }
    return false;
}

void TFrmUser::cancel()
{
    if (!isEditing())
        return;
    // Ok is the default answer, so Enter discards the edits.
    const Prompter::Answer answer = m_services.prompter().ask(
        this, {QStringLiteral("您确定要取消修改吗？"), kCaption, Prompter::Icon::Question, Prompter::Buttons::OkCancel,
               Prompter::Answer::Ok});
    if (answer == Prompter::Answer::Ok)
        discard();
}

void TFrmUser::discard()
{
    // fillGrid() rebuilds the grid from the unchanged m_rows, which drops the blank added row.
    // locate() then shows the remembered user again.
    setMode(Mode::Browse);
    fillGrid();
    locate(m_returnId);
}

void TFrmUser::remove()
{
    const std::optional<UserRow> user = currentUser();
    if (isEditing() || !user || !m_services.HasRight(kRightDelete, m_services.operatorSession().rightsSystem, true, this))
        return;
    // This check is made on the current row.
    if (user->builtIn) {
        m_services.prompter().inform(this, QStringLiteral("系统管理员用户，不允许删除！"), kCaption);
        return;
    }
    QList<int> ids;
    const QModelIndexList selected = GridUser->selectionModel()->selectedRows();
    // One selected row or none asks about the current record; two or more ask about the whole
    // selection.
    if (selected.size() < 2) {
        if (!m_services.prompter().confirm(this, QStringLiteral("你确定要删除当前记录吗？"), kCaption,
                                           Prompter::Answer::No))
            return;
        ids << user->id;
    } else {
        if (!m_services.prompter().confirm(this, QStringLiteral("您确定将所选择的数据删除? 注意：删除后不可恢复！"),
                                           kCaption, Prompter::Answer::No))
            return;
        for (const QModelIndex& index : selected)
            ids << m_rows.at(index.row()).id;
    }
    // The cursor returns to the same position after the reload, clamped by move(). For example,
    // deleting the last of 5 rows lands on row 3.
    const int row = GridUser->currentRow();
    try {
        m_store.remove(ids);
    } catch (const UserRefused& e) {
        m_services.prompter().inform(this, e.message(), kCaption);
        return;
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
        return;
    }
    refresh();
    move(row);
    // The rights window lists users too, so it reloads after a delete.
    if (TFrmUserRight* rights = TFrmUserRight::find(owner()))
        rights->refresh();
}

void TFrmUser::assignRights()
{
    const std::optional<UserRow> user = currentUser();
    if (isEditing() || !user || !m_services.HasRight(kRightAssign, m_services.operatorSession().rightsSystem, true, this))
        return;
    // A non-empty text is the reason why this user cannot be given rights.
    const QString refused = UserStore::rightsRefusal(*user);
    if (!refused.isEmpty()) {
        m_services.prompter().inform(this, refused, kCaption);
        return;
    }
    TFrmUserRight::showFor(m_services, owner(), user->code);
}

void TFrmUser::findRow()
{
    if (isEditing() || m_rows.isEmpty())
        return;
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("代码或名称："), QLineEdit::Normal, {}, &ok)
            .trimmed();
    if (!ok || text.isEmpty())
        return;
    // From the row after the current one, round to the start again.
    const int n = int(m_rows.size());
    for (int step = 1; step <= n; ++step) {
        // The search wraps and checks the current row last. For example, from row 3 of 5 it tries
        // 4, 0, 1, 2, 3; with no current row (-1) it starts at 0.
        const int r = (GridUser->currentRow() + step) % n;
        if (m_rows.at(r).code.contains(text, Qt::CaseInsensitive) || m_rows.at(r).name.contains(text, Qt::CaseInsensitive)) {
            move(r);
            return;
        }
    }
    m_services.prompter().inform(this, QStringLiteral("没有找到“%1”。").arg(text), kCaption);
}

void TFrmUser::filter()
{
    if (isEditing())
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("过滤"), QStringLiteral("代码或名称包含（空白显示全部）："),
                                               QLineEdit::Normal, m_filter, &ok);
    if (!ok)
        return;
    // A blank entry clears the filter and shows every user again.
    m_filter = text.trimmed();
    refresh();
}

void TFrmUser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing by the program reloads the list; a spontaneous show, such as a restore by the window
    // system, does not.
    if (!event->spontaneous())
        refresh();
}

void TFrmUser::closeEvent(QCloseEvent* event)
{
    if (isEditing()) {
        const Prompter::Answer answer = m_services.prompter().ask(
            this, {QStringLiteral("是否保存当前修改？"), kCaption, Prompter::Icon::Question,
                   Prompter::Buttons::YesNoCancel, Prompter::Answer::Yes});
        // Cancel, or Yes followed by a failed save, keeps the window open with the edits intact.
        if (answer == Prompter::Answer::Cancel || (answer == Prompter::Answer::Yes && !save())) {
            event->ignore();
            return;
        }
        // No throws the edits away before the log line is written and the window closes.
        if (answer == Prompter::Answer::No)
            discard();
    }
    try {
        // A failure to write the log is reported but does not stop the close.
        m_services.writeLog(QStringLiteral("退出"), kCommandCaption);
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
    }
    // The rights window closes together with this one.
    if (TFrmUserRight* rights = TFrmUserRight::find(owner()))
        rights->close();
    event->accept();
}

bool TFrmUser::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* check = qobject_cast<QCheckBox*>(watched);
    if (check) {
        // Press, double-click and release are all swallowed, because a check box toggles on
        // release.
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
            if (m_edited.builtIn && (check == A_State || check == A_Flag)) {
                // The message is shown only on the press or key press, so the matching release
                // does not show it a second time.
                if (press || type == QEvent::KeyPress)
                    m_services.prompter().inform(this,
                                                 check == A_State ? QStringLiteral("系统管理员用户，不能将该用户停用！")
                                                                  : QStringLiteral("系统管理员用户，不能取消超级用户权限！"),
                                                 kCaption);
                return true;
            }
        }
    }
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on any filtered box moves the focus on. On A_Code with a taken code, the focus
        // stays so the code can be corrected.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (check || qobject_cast<QLineEdit*>(watched))) {
            if (watched == A_Code && !checkCode(true))
                return true;
            focusNextChild();
            return true;
        }
    }
    if (type == QEvent::FocusIn && watched == A_PassWord && isEditing() && !m_passwordTyped) {
        // Typing replaces the stand-in for the stored password.
        QTimer::singleShot(0, A_PassWord, [this] { A_PassWord->selectAll(); });
    }
    // All other events go on to the usual handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
