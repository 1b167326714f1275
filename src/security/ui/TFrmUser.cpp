#include "security/ui/TFrmUser.h"

#include "security/Services.h"
#include "security/ui/RequireRight.h"
#include "security/ui/TFrmUserRight.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "store/DisplaySettings.h"
#include "store/SettingValue.h"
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

const QString kCaption = QStringLiteral("系统信息");
// The caption of the command that opens this window: the log's detail.
const QString kCommandCaption = QStringLiteral("用户管理");
// The section of the grid layout in Config.ini.
const QString kLayoutSection = QStringLiteral("FrmUser");
// Stands for a stored password in the password box; never a password.
const QString kPasswordMask(8, QLatin1Char('*'));

// Labels of required fields take the firm's style (KeyFieldStyle).
void applyKeyFieldStyle(QLabel* label, const SessionSettings& settings)
{
    const KeyFieldStyle key = KeyFieldStyle::fromSession(settings);
    const SettingValue::FontStyle style = key.font;
    QFont font = label->font();
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    label->setFont(font);
    // No colour of the firm's own: the label keeps the usual one.
    if (key.color) {
        const SettingValue::ColorParts c = SettingValue::colorParts(*key.color);
        if (!c.system) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(c.red, c.green, c.blue));
            label->setPalette(palette);
        }
    }
}

} // namespace

TFrmUser::TFrmUser(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_services(services),
      m_store(services.db()),
      m_model(new LazySqlModel(services.db(), this))
{
    setObjectName(QStringLiteral("TFrmUser"));
    setWindowTitle(QStringLiteral("用户管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    refresh();
}

TFrmUser::~TFrmUser() = default;

TFrmUser* TFrmUser::find(QWidget* owner)
{
    return owner ? owner->findChild<TFrmUser*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* TFrmUser::owner()
{
    return parentWidget() ? parentWidget() : this;
}

void TFrmUser::buildUi()
{
    auto makeAction = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        return AddWindowAction(this, name, text, icon);
    };
    Act_Add = makeAction("Act_Add", QStringLiteral("新增"), QStyle::SP_FileIcon);
    Act_Edit = makeAction("Act_Edit", QStringLiteral("编辑"), QStyle::SP_FileDialogContentsView);
    Act_Delete = makeAction("Act_Delete", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    Act_Save = makeAction("Act_Save", QStringLiteral("存盘"), QStyle::SP_DialogSaveButton);
    Act_Cancel = makeAction("Act_Cancel", QStringLiteral("撤销"), QStyle::SP_DialogCancelButton);
    Act_Refresh = makeAction("Act_Refresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    Act_Find = makeAction("Act_Find", QStringLiteral("查找"), QStyle::SP_FileDialogContentsView);
    Act_Filter = makeAction("Act_Filter", QStringLiteral("过滤"), QStyle::SP_FileDialogListView);
    Act_Right = makeAction("Act_Right", QStringLiteral("权限分配"), QStyle::SP_DialogApplyButton);
    Act_Close = makeAction("Act_Close", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    Act_First = makeAction("Act_First", QStringLiteral("首记录"), QStyle::SP_MediaSkipBackward);
    Act_Prior = makeAction("Act_Prior", QStringLiteral("上一记录"), QStyle::SP_MediaSeekBackward);
    Act_Next = makeAction("Act_Next", QStringLiteral("下一记录"), QStyle::SP_MediaSeekForward);
    Act_Last = makeAction("Act_Last", QStringLiteral("末记录"), QStyle::SP_MediaSkipForward);
    Act_SelectAll = new QAction(QStringLiteral("全选"), this);
    Act_SelectAll->setObjectName(QStringLiteral("Act_SelectAll"));
    Act_Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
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
        if (row.value(QStringLiteral("A_Lock")).toInt() == 0)
            return std::nullopt;
        return RowColors{QColor(), QColor(Qt::red)};
    });
    GridUser = new DataGrid(this);
    GridUser->setObjectName(QStringLiteral("GridUser"));
    GridUser->setModel(m_model);
    GridUser->setKeyField(QStringLiteral("A_ID"));
    GridUser->horizontalHeader()->setStretchLastSection(true);
    // "全选" joins the grid's own find and filter entries in its pop-up menu.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    GridUser->addAction(separator);
    GridUser->addAction(Act_SelectAll);
    m_layouts = std::make_unique<GridLayoutStore>(m_services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    m_layouts->attachLayoutMenu(*GridUser, kLayoutSection);
    m_layouts->RestoreGridLayout(*GridUser, kLayoutSection);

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
    connect(Act_Find, &QAction::triggered, GridUser, &DataGrid::showFindDialog);
    connect(Act_Filter, &QAction::triggered, this, [this] { GridUser->showFilterDialog(); });
    connect(Act_Right, &QAction::triggered, this, &TFrmUser::assignRights);
    connect(Act_Close, &QAction::triggered, this, &QWidget::close);
    connect(Act_First, &QAction::triggered, this, [this] { move(0); });
    connect(Act_Prior, &QAction::triggered, this, [this] { move(GridUser->currentRow() - 1); });
    connect(Act_Next, &QAction::triggered, this, [this] { move(GridUser->currentRow() + 1); });
    connect(Act_Last, &QAction::triggered, this, [this] {
        m_model->fetchAll();
        move(rowCount() - 1);
    });
    connect(Act_SelectAll, &QAction::triggered, this, [this] {
        m_model->fetchAll();
        GridUser->selectAll();
    });
    connect(GridUser, &DataGrid::currentRowChanged, this, [this](int row) {
        if (m_mode == Mode::Browse)
            showRow(row);
    });
    connect(A_Code, &QLineEdit::editingFinished, this, [this] { checkCode(false); });
    connect(A_PassWord, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    setMode(Mode::Browse);
}

void TFrmUser::refresh()
{
    if (isEditing())
        return;
    try {
        if (m_model->hasQuery()) {
            GridUser->refresh();
        } else {
            // Ordered by A_ID as the firm arranged its operators; the code
            // makes the order total, as reading in chunks needs.
            m_model->setQuery(QStringLiteral("SELECT A_ID, A_Code, A_Name, A_State, A_Flag, A_LookSelf, A_EditSelf, "
                                             "A_LookSell, A_Memo, A_Lock FROM Employee ORDER BY A_ID, A_Code"));
            GridUser->setCurrentRow(0);
        }
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
    }
    showRow(GridUser->currentRow());
}

int TFrmUser::rowCount() const
{
    return m_model->rowCount();
}

void TFrmUser::locate(int id)
{
    int row = id == 0 ? -1 : m_model->findRow(QStringLiteral("A_ID"), id);
    if (row < 0 && rowCount() > 0)
        row = 0;
    {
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
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    // Read afresh: the grid shows no password, and another seat may have
    // changed the row since the list was read.
    try {
        return m_store.findId(m_model->rowValue(row, QStringLiteral("A_ID")).toInt());
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
    }
    return std::nullopt;
}

void TFrmUser::showRow(int row)
{
    showUser(userAt(row).value_or(UserRow{}));
    updateActions();
}

void TFrmUser::showUser(const UserRow& user)
{
    A_Code->setText(user.code);
    A_Name->setText(user.name);
    A_PassWord->setText(user.password.isEmpty() ? QString() : kPasswordMask);
    A_Memo->setText(user.memo);
    A_State->setChecked(user.disabled);
    A_Flag->setChecked(user.superUser);
    A_LookSelf->setChecked(user.lookSelf);
    A_EditSelf->setChecked(user.editSelf);
    A_LookSell->setChecked(user.lookSell);
    m_passwordTyped = false;
}

void TFrmUser::setMode(Mode mode)
{
    m_mode = mode;
    const bool editing = isEditing();
    for (QLineEdit* e : {A_Code, A_Name, A_PassWord, A_Memo})
        e->setReadOnly(!editing);
    GridUser->setEnabled(!editing);
    updateActions();
}

void TFrmUser::updateActions()
{
    const bool editing = isEditing();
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

void TFrmUser::move(int to)
{
    if (isEditing() || rowCount() == 0)
        return;
    GridUser->setCurrentRow(std::clamp(to, 0, rowCount() - 1));
}

void TFrmUser::add()
{
    if (isEditing() || !RequireRight(m_services, Rights::UserAdd, this))
        return;
    m_returnId = currentUser() ? currentUser()->id : 0;
    m_edited = UserRow{};
    showUser(m_edited);
    m_checkedCode.clear();
    setMode(Mode::Adding);
    A_Code->setFocus();
}

void TFrmUser::edit()
{
    const std::optional<UserRow> user = currentUser();
    if (isEditing() || !user || !RequireRight(m_services, Rights::UserEdit, this))
        return;
    m_edited = *user;
    m_returnId = user->id;
    showUser(m_edited);
    m_checkedCode.clear();
    setMode(Mode::Editing);
    A_Code->setFocus();
    A_Code->selectAll();
}

UserRow TFrmUser::editedUser() const
{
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
    if (code.isEmpty())
        return true;
    bool taken = false;
    try {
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
            if (refused->field == UserField::Code)
                m_checkedCode = user.code.trimmed();
            return false;
        }
        int id = user.id;
        if (m_mode == Mode::Adding) {
            id = m_store.add(user, *password).id;
        } else {
            m_store.change(user, password);
            // Renaming oneself: the lock and the password change go on
            // asking for the account by its new code.
            FollowOwnRename(m_services.operatorSession(), m_services.store().folder().appParmIni(), m_edited.code,
                            user);
        }
        setMode(Mode::Browse);
        refresh();
        locate(id);
        // A new operator or a changed super-user flag changes whom rights go to.
        if (TFrmUserRight* rights = TFrmUserRight::find(owner()))
            rights->refresh();
        return true;
    } catch (const UserRefused& e) {
        m_services.prompter().inform(this, e.message(), kCaption);
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
    } catch (const std::exception& e) {
        // Hashing the password can fail for want of memory.
        m_services.prompter().error(this, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TFrmUser::cancel()
{
    if (!isEditing())
        return;
    const Prompter::Answer answer = m_services.prompter().ask(
        this, {QStringLiteral("您确定要取消修改吗？"), kCaption, Prompter::Icon::Question, Prompter::Buttons::OkCancel,
               Prompter::Answer::Ok});
    if (answer == Prompter::Answer::Ok)
        discard();
}

void TFrmUser::discard()
{
    setMode(Mode::Browse);
    locate(m_returnId);
}

void TFrmUser::remove()
{
    const std::optional<UserRow> user = currentUser();
    if (isEditing() || !user || !RequireRight(m_services, Rights::UserDelete, this))
        return;
    if (user->builtIn) {
        m_services.prompter().inform(this, QStringLiteral("系统管理员用户，不允许删除！"), kCaption);
        return;
    }
    if (UserStore::isLoggedIn(user->code, m_services.operatorSession().code)) {
        m_services.prompter().inform(this, QString::fromUtf16(kLoggedInRefusal), kCaption);
        return;
    }
    QList<int> ids;
    const QList<int> selected = GridUser->selectedRows();
    if (selected.size() < 2) {
        if (!m_services.prompter().confirm(this, QStringLiteral("你确定要删除当前记录吗？"), kCaption,
                                           Prompter::Answer::No))
            return;
        ids << user->id;
    } else {
        if (!m_services.prompter().confirm(this, QStringLiteral("您确定将所选择的数据删除? 注意：删除后不可恢复！"),
                                           kCaption, Prompter::Answer::No))
            return;
        for (int row : selected)
            ids << m_model->rowValue(row, QStringLiteral("A_ID")).toInt();
    }
    const int row = GridUser->currentRow();
    try {
        m_store.remove(ids, m_services.operatorSession().code);
    } catch (const UserRefused& e) {
        m_services.prompter().inform(this, e.message(), kCaption);
        return;
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
        return;
    }
    refresh();
    move(row);
    if (TFrmUserRight* rights = TFrmUserRight::find(owner()))
        rights->refresh();
}

void TFrmUser::assignRights()
{
    const std::optional<UserRow> user = currentUser();
    if (isEditing() || !user || !RequireRight(m_services, Rights::UserRights, this))
        return;
    const QString refused = UserStore::rightsRefusal(*user);
    if (!refused.isEmpty()) {
        m_services.prompter().inform(this, refused, kCaption);
        return;
    }
    TFrmUserRight::showFor(m_services, owner(), user->code);
}

void TFrmUser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        refresh();
}

void TFrmUser::closeEvent(QCloseEvent* event)
{
    if (isEditing()) {
        const Prompter::Answer answer = m_services.prompter().ask(
            this, {QStringLiteral("是否保存当前修改？"), kCaption, Prompter::Icon::Question,
                   Prompter::Buttons::YesNoCancel, Prompter::Answer::Yes});
        if (answer == Prompter::Answer::Cancel || (answer == Prompter::Answer::Yes && !save())) {
            event->ignore();
            return;
        }
        if (answer == Prompter::Answer::No)
            discard();
    }
    try {
        m_services.writeLog(QStringLiteral("退出"), kCommandCaption);
    } catch (const DbError& e) {
        m_services.prompter().error(this, e.message());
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
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
