/*
 * Assigns rights to operators through a module grid and a user grid on the left and one checkable
 * tree per rights module in tabs on the right. The controller reads the users and keeps one
 * RightsTicks per module slot. showTicks() draws a tree from those ticks, and tickChanged() writes
 * a user's click back into them and marks the controller as editing. While there are unsaved
 * ticks, both grids are disabled and clicks on them get a message, so neither the user nor the
 * module can change before a save or undo. The user window reaches this window through showFor(),
 * find() and close() on the same owner.
 */
#include "security/ui/TFrmUserRight.h"

#include "security/Services.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "security/ui/RecordWindowUi.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowActions.h"
#include "core/Prompter.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

// Each tree item stores its node's index in the module's RightsTree. The ticks are looked up by
// this index, and LabelIndex shows it.
constexpr int kIndexRole = Qt::UserRole + 1;

Qt::CheckState checkState(RightsTicks::State s)
{
    switch (s) {
    case RightsTicks::State::Ticked: return Qt::Checked;
    case RightsTicks::State::Partly: return Qt::PartiallyChecked;
    case RightsTicks::State::Unticked: break;
    }
    // Any state other than Ticked or Partly shows as unchecked.
    return Qt::Unchecked;
}

// Builds a read-only grid where a click selects one whole row and no cell opens for editing.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& titles)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Without ItemIsEditable, a cell can be selected but never edited in place.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

TFrmUserRight::TFrmUserRight(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_services(services),
      m_controller(services)
{
    setObjectName(QStringLiteral("TFrmUserRight"));
    setWindowTitle(QStringLiteral("用户权限设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Order matters: buildUi() makes the trees, loadModules() renames their tabs, and refresh()
    // then reads the users and ticks them.
    buildUi();
    m_controller.setModeListener([this](RecordWindowController::Mode) { modeChanged(); });
    loadModules();
    refresh();
}

TFrmUserRight* TFrmUserRight::find(QWidget* owner)
{
    return owner ? owner->findChild<TFrmUserRight*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TFrmUserRight* TFrmUserRight::showFor(Services& services, QWidget* owner, const QString& code)
{
    // One window per owner. An open one is reread, which refresh() skips while there are unsaved
    // ticks, and then brought to the front.
    TFrmUserRight* w = find(owner);
    if (!w)
        w = new TFrmUserRight(services, owner);
    else
        w->refresh();
    w->show();
    w->raise();
    w->activateWindow();
    // An empty code keeps the current user; locateUser() may refuse to switch while there are
    // unsaved ticks.
    if (!code.isEmpty())
        w->locateUser(code);
    return w;
}

void TFrmUserRight::buildUi()
{
    Prompter& prompter = m_services.prompter();
    Act_SelectAll = AddWindowAction(this, prompter,
                                    {"Act_SelectAll", QStringLiteral("全选"), {}, QStyle::SP_DialogApplyButton},
                                    [this] { tickAll(); });
    Act_Clear = AddWindowAction(this, prompter, {"Act_Clear", QStringLiteral("清除"), {}, QStyle::SP_DialogResetButton},
                                [this] { clearAll(); });
    Act_Save = AddWindowAction(this, prompter,
                               {"Act_Save", QStringLiteral("存盘"), QKeySequence(Qt::CTRL | Qt::Key_S),
                                QStyle::SP_DialogSaveButton},
                               [this] { save(); });
    Act_Cancel = AddWindowAction(this, prompter,
                                 {"Act_Cancel", QStringLiteral("撤销"), {}, QStyle::SP_DialogCancelButton},
                                 [this] { undo(); });
    Act_Refresh = AddWindowAction(this, prompter,
                                  {"Act_Refresh", QStringLiteral("刷新"), {}, QStyle::SP_BrowserReload},
                                  [this] { refresh(); });
    const QList<QAction*> moves =
        AddNavigationActions(this, m_controller, RecordNavigationSpecs(), [this](RecordWindowController::Step step) {
            // The controller picks the target from the grid's count and position. Setting the cell
            // emits currentCellChanged, which loads that user's rights.
            m_controller.setRows(GridUser->rowCount(), GridUser->currentRow());
            if (const std::optional<int> row = m_controller.rowFor(step))
                GridUser->setCurrentCell(*row, 0);
        });
    Act_First = moves[0];
    Act_Prior = moves[1];
    Act_Next = moves[2];
    Act_Last = moves[3];
    Act_Close = AddWindowAction(this, prompter,
                                {"Act_Close", QStringLiteral("退出"), QKeySequence(Qt::Key_Escape),
                                 QStyle::SP_DialogCloseButton},
                                [this] { close(); });
    Act_ExpandAll = new QAction(QStringLiteral("全部展开"), this);
    Act_ExpandAll->setObjectName(QStringLiteral("Act_ExpandAll"));
    Act_CollapseAll = new QAction(QStringLiteral("全部收缩"), this);
    Act_CollapseAll->setObjectName(QStringLiteral("Act_CollapseAll"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addActions({Act_SelectAll, Act_Clear});
    ToolBar1->addSeparator();
    ToolBar1->addActions({Act_Save, Act_Cancel, Act_Refresh});
    ToolBar1->addSeparator();
    ToolBar1->addActions({Act_First, Act_Prior, Act_Next, Act_Last});
    ToolBar1->addSeparator();
    ToolBar1->addAction(Act_Close);

    GridModule = makeGrid(this, "GridModule", {QStringLiteral("模块名称")});
    GridUser = makeGrid(this, "GridUser", {QStringLiteral("用户编号"), QStringLiteral("用户名称")});
    GridUser->setColumnWidth(0, 90);
    // Clicks on the grids while they wait for a save still arrive here.
    GridModule->viewport()->installEventFilter(this);
    GridUser->viewport()->installEventFilter(this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Tabs follow the module order, one tree each. A tab starts with its tree's root text until
    // loadModules() gives it the module's name.
    for (RightsModule m : RightsTree::modules()) {
        QTreeWidget* t = buildTree(m);
        // Trees are kept by slot, the same index that ticks(), showTicks() and tickChanged() use.
        m_trees[slot(m)] = t;
        PageControl1->addTab(t, RightsTree::of(m).node(0).text);
    }
    LabelIndex = new QLabel(this);
    LabelIndex->setObjectName(QStringLiteral("LabelIndex"));

    auto* left = new QSplitter(Qt::Vertical, this);
    left->addWidget(GridModule);
    left->addWidget(GridUser);
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 3);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(PageControl1, 1);
    rightLayout->addWidget(LabelIndex);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(ToolBar1);
    root->addWidget(split, 1);
    resize(780, 580);

    connect(Act_ExpandAll, &QAction::triggered, this, [this] {
        if (QTreeWidget* t = m_trees.at(slot(currentModule())))
            t->expandAll();
    });
    connect(Act_CollapseAll, &QAction::triggered, this, [this] {
        QTreeWidget* t = m_trees.at(slot(currentModule()));
        t->collapseAll();
        // The root is reopened so the tree stays visible with only its first level open.
        t->expandItem(t->topLevelItem(0));
    });
    connect(GridUser, &QTableWidget::currentCellChanged, this,
            SafetyNet::guarded(prompter, this, [this] { loadUser(GridUser->currentRow()); }));
    connect(GridModule, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Grid rows map to tabs by position; a row with no matching tab is ignored.
        if (row >= 0 && row < PageControl1->count())
            PageControl1->setCurrentIndex(row);
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Blocked so that selecting the module row does not echo back into setCurrentIndex().
        const QSignalBlocker block(GridModule);
        if (index < GridModule->rowCount())
            GridModule->setCurrentCell(index, 0);
        LabelIndex->clear();
    });
    connect(PageControl1->tabBar(), &QTabBar::tabBarClicked, this, [this] {
        // Clicking a tab with no users only brings a message; nothing else is done here.
        if (m_controller.users().isEmpty())
            m_services.prompter().inform(this, QStringLiteral("当前没有用户可分配权限！"), m_controller.texts().messageCaption);
    });
}

QTreeWidget* TFrmUserRight::buildTree(RightsModule module)
{
    const RightsTree& rights = RightsTree::of(module);
    auto* t = new QTreeWidget(this);
    // Tree names come from the module's column, so each tree's object name differs.
    t->setObjectName(QStringLiteral("Tree_%1").arg(rights.column()));
    t->setHeaderHidden(true);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < rights.count(); ++i) {
        const RightsTree::Node& n = rights.node(i);
        // A node's parent must come earlier in the list, because it is looked up among the items
        // already made; a negative parent gives a top-level item.
        auto* item = n.parent < 0 ? new QTreeWidgetItem(t) : new QTreeWidgetItem(items.at(n.parent));
        item->setText(0, n.text);
        item->setData(0, kIndexRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        items.append(item);
    }
    t->expandAll();
    // itemChanged also fires for the programmatic setCheckState in showTicks(); tickChanged()
    // ignores those calls through m_showing.
    connect(t, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { tickChanged(item); });
    // The module's root stays open: collapsing it would hide the whole tree.
    connect(t, &QTreeWidget::itemCollapsed, this, [t](QTreeWidgetItem* item) {
        if (!item->parent())
            t->expandItem(item);
    });
    connect(t, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        LabelIndex->setText(item ? QString::number(item->data(0, kIndexRole).toInt()) : QString());
    });
    connect(t, &QTreeWidget::customContextMenuRequested, this, [this, t](const QPoint& pos) {
        QMenu menu(this);
        menu.addActions({Act_ExpandAll, Act_CollapseAll});
        menu.exec(t->viewport()->mapToGlobal(pos));
    });
    return t;
}

void TFrmUserRight::loadModules()
{
    QList<RightsModuleRow> modules;
    // A failure to open or read the template database is reported and leaves the module list
    // empty.
    SafetyNet::run(m_services.prompter(), this, [&] {
        auto templates = DataStore::openTemplateDatabase(m_services.store().templateDatabasePath());
        modules = loadRightsModules(*templates);
    });
    const QSignalBlocker block(GridModule);
    GridModule->setRowCount(0);
    for (const RightsModuleRow& m : modules) {
        // Modules without a RightsTree get no row. Tab m.id - 1 is renamed, so ids count from 1 in
        // tab order: id 2 renames tab 1.
        if (!RightsTree::forId(m.id))
            continue;
        const int row = GridModule->rowCount();
        GridModule->insertRow(row);
        GridModule->setItem(row, 0, cell(m.name));
        PageControl1->setTabText(m.id - 1, m.name);
    }
    // Selects the row of the open tab with signals blocked, so the tab itself is not moved.
    if (GridModule->rowCount() > 0)
        GridModule->setCurrentCell(PageControl1->currentIndex(), 0);
}

void TFrmUserRight::refresh()
{
    // Unsaved ticks would be lost, so nothing is reread while the window is modified.
    if (isModified())
        return;
    const QString keep = currentCode();
    // If reading the users fails, the old list and ticks stay as they were.
    if (!SafetyNet::run(m_services.prompter(), this, [this] { m_controller.readUsers(); }))
        return;
    const QList<UserRow>& users = m_controller.users();
    // Keeps the previous user, matched by code regardless of case; otherwise it falls back to row
    // 0, or to -1 when there are no users.
    int row = users.isEmpty() ? -1 : 0;
    {
        // Signals stay blocked while the grid is refilled; loadUser() below then runs exactly once
        // for the chosen row.
        const QSignalBlocker block(GridUser);
        GridUser->clearContents();
        GridUser->setRowCount(int(users.size()));
        for (int r = 0; r < users.size(); ++r) {
            GridUser->setItem(r, 0, cell(users.at(r).code));
            GridUser->setItem(r, 1, cell(users.at(r).name));
            if (!keep.isEmpty() && users.at(r).code.compare(keep, Qt::CaseInsensitive) == 0)
                row = r;
        }
        if (row >= 0)
            GridUser->setCurrentCell(row, 0);
    }
    // With no users the trees are disabled, so there is nothing to tick.
    for (QTreeWidget* t : m_trees)
        t->setEnabled(!users.isEmpty());
    loadUser(row);
}

bool TFrmUserRight::locateUser(const QString& code)
{
    const QList<UserRow>& users = m_controller.users();
    for (int r = 0; r < users.size(); ++r) {
        // Codes match regardless of case. An unknown code returns false and leaves the selection
        // as it is.
        if (users.at(r).code.compare(code, Qt::CaseInsensitive) != 0)
            continue;
        // The current user counts as found even while modified, since no switch is needed.
        if (r == GridUser->currentRow())
            return true;
        if (isModified()) {
            m_services.prompter().inform(this, QStringLiteral("请保存后，再进行下一个用户切换！"), m_controller.texts().messageCaption);
            return false;
        }
        GridUser->setCurrentCell(r, 0);
        return true;
    }
    return false;
}

QString TFrmUserRight::currentCode() const
{
    return m_controller.currentCode();
}

RightsModule TFrmUserRight::currentModule() const
{
    // The tab index is clamped to 0 to 2 and then offset by one, so -1 (no open tab) gives module
    // 1 and index 2 gives module 3.
    return RightsModule(std::clamp(PageControl1->currentIndex(), 0, 2) + 1);
}

void TFrmUserRight::loadUser(int row)
{
    // An operator whose rights cannot be read shows none.
    if (!SafetyNet::run(m_services.prompter(), this, [&] { m_controller.showUser(row); }))
        SafetyNet::run(m_services.prompter(), this, [&] { m_controller.showUser(-1); });
    // All three trees are redrawn, not just the open one, so every tab matches the newly loaded
    // user.
    for (int s = 0; s < 3; ++s)
        showTicks(s);
    modeChanged();
}

void TFrmUserRight::showTicks(int s)
{
    // Raised so the itemChanged signals from the setCheckState calls below are not taken as user
    // clicks.
    m_showing = true;
    QTreeWidget* t = m_trees.at(s);
    const RightsTicks& ticks = m_controller.ticks(s);
    // Walks depth-first with an explicit stack through the subtree under the first top-level item,
    // setting each item from its node's tick state.
    QList<QTreeWidgetItem*> stack{t->topLevelItem(0)};
    while (!stack.isEmpty()) {
        QTreeWidgetItem* item = stack.takeLast();
        item->setCheckState(0, checkState(ticks.state(item->data(0, kIndexRole).toInt())));
        for (int c = 0; c < item->childCount(); ++c)
            stack.append(item->child(c));
    }
    m_showing = false;
}

void TFrmUserRight::tickChanged(QTreeWidgetItem* item)
{
    if (m_showing)
        return;
    const int s = slot(currentModule());
    QTreeWidget* t = item->treeWidget();
    // owner is the tree's index in m_trees, or the number of trees when the item belongs to none
    // of them.
    const int owner = int(std::find(m_trees.begin(), m_trees.end(), t) - m_trees.begin());
    // With an unknown tree or no users, the click is undone by redrawing from the ticks, and
    // nothing is marked as edited.
    if (owner >= 3 || m_controller.users().isEmpty()) {
        showTicks(owner < 3 ? owner : s);
        return;
    }
    const int index = item->data(0, kIndexRole).toInt();
    // Only a fully checked item counts as ticked. The redraw then takes every item's state,
    // including partial parents, from the ticks.
    const bool ticked = item->checkState(0) == Qt::Checked;
    m_controller.ticks(owner).setTicked(index, ticked);
    showTicks(owner);
    // Marking the controller as editing triggers the mode listener, which disables the grids until
    // a save or undo.
    m_controller.markEditing();
}

void TFrmUserRight::tickAll()
{
    // With no users there are no ticks to change.
    if (m_controller.users().isEmpty())
        return;
    const int s = slot(currentModule());
    // Affects only the module of the open tab; the other tabs keep their ticks.
    m_controller.ticks(s).tickAll();
    showTicks(s);
    m_controller.markEditing();
}

void TFrmUserRight::clearAll()
{
    if (m_controller.users().isEmpty())
        return;
    const int s = slot(currentModule());
    m_controller.ticks(s).clearAll();
    showTicks(s);
    m_controller.markEditing();
}

void TFrmUserRight::modeChanged()
{
    const bool modified = isModified();
    // Both grids are locked while there are unsaved ticks, so the user and the module cannot
    // change underneath them.
    GridUser->setEnabled(!modified);
    GridModule->setEnabled(!modified);
    updateActions();
}

void TFrmUserRight::updateActions()
{
    const bool any = !m_controller.users().isEmpty();
    const bool modified = isModified();
    Act_Save->setEnabled(modified);
    Act_Cancel->setEnabled(modified);
    Act_Refresh->setEnabled(!modified);
    // Select all and clear stay available while modified, because they only add to the unsaved
    // edit.
    Act_SelectAll->setEnabled(any);
    Act_Clear->setEnabled(any);
    for (QAction* a : {Act_First, Act_Prior, Act_Next, Act_Last})
        a->setEnabled(!modified && any);
}

bool TFrmUserRight::save()
{
    // With nothing modified there is nothing to save, which counts as success.
    return !isModified() || m_controller.save(this);
}

void TFrmUserRight::undo()
{
    // After the controller restores the ticks, every tree is redrawn, since an undo may cover more
    // than one module.
    if (m_controller.cancel(this)) {
        for (int s = 0; s < 3; ++s)
            showTicks(s);
    }
}

void TFrmUserRight::closeEvent(QCloseEvent* event)
{
    // CloseRecordWindow may refuse over unsaved ticks; the window then stays open.
    if (!CloseRecordWindow(this, m_controller)) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TFrmUserRight::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse presses are stopped, and only while modified. The message names the grid that was
    // clicked, and the click is swallowed.
    if (isModified() && event->type() == QEvent::MouseButtonPress) {
        if (watched == GridUser->viewport()) {
            m_services.prompter().inform(this, QStringLiteral("请保存后，再进行下一个用户切换！"), m_controller.texts().messageCaption);
            return true;
        }
        if (watched == GridModule->viewport()) {
            m_services.prompter().inform(this, QStringLiteral("请保存后，再进行下一个模块切换！"), m_controller.texts().messageCaption);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
