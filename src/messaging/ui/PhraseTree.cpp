/*
 * Keeps a one-level tree of phrase types under a fixed root item and translates user actions into
 * typeChosen and typeRenamed. The m_building flag silences these signals while the code itself
 * changes items. Each type item stores its last accepted name in Qt::UserRole, and in-place edits
 * are compared against it. setTypes must run before the other calls, because m_root is null until
 * then.
 */
#include "messaging/ui/PhraseTree.h"

#include <QHeaderView>

namespace qm {

PhraseTree::PhraseTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeType"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Collapsing the root is undone at once, so the type list stays visible.
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (item == m_root)
            expandItem(item);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // Moving to the root reports an empty type.
        if (!m_building && current)
            Q_EMIT typeChosen(current == m_root ? QString() : current->text(0));
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_building || item == m_root)
            return;
        // UserRole holds the name last accepted; the visible text is what the user just typed.
        const QString oldName = item->data(0, Qt::UserRole).toString();
        const QString newName = item->text(0).trimmed();
        if (newName == oldName)
            return;
        // setText and setData fire itemChanged again, and the flag makes that nested call return
        // early.
        m_building = true;
        if (newName.isEmpty()) {
            item->setText(0, oldName);
        } else {
            item->setText(0, newName);
            item->setData(0, Qt::UserRole, newName);
        }
        m_building = false;
        if (!newName.isEmpty())
            Q_EMIT typeRenamed(oldName, newName);
    });
}

QTreeWidgetItem* PhraseTree::addType(const QString& type)
{
    auto* item = new QTreeWidgetItem(m_root, {type});
    item->setData(0, Qt::UserRole, type);
    // Items are editable only when renaming is allowed at the moment they are created.
    if (m_renaming)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

void PhraseTree::setTypes(const QStringList& types)
{
    // The flag suppresses typeChosen while clear and setCurrentItem run, so callers must refresh
    // for themselves.
    m_building = true;
    clear();
    m_root = new QTreeWidgetItem(this, {QStringLiteral("所有短语")});
    for (const QString& type : types)
        addType(type);
    expandAll();
    setCurrentItem(m_root);
    m_building = false;
}

QString PhraseTree::selectedType() const
{
    QTreeWidgetItem* item = currentItem();
    return !item || item == m_root ? QString() : item->text(0);
}

void PhraseTree::selectType(const QString& type)
{
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; m_root && i < m_root->childCount(); ++i)
        if (m_root->child(i)->text(0) == type)
            found = m_root->child(i);
    if (!found) {
        m_building = true;
        found = addType(type);
        m_building = false;
    }
    expandItem(m_root);
    // If the item is already current, currentItemChanged would not fire, so the signal is emitted
    // here directly.
    if (currentItem() == found)
        Q_EMIT typeChosen(type);
    else
        setCurrentItem(found);
}

} // namespace qm
