#pragma once

#include <QTreeWidget>

namespace qm {

// The phrase types as a tree: the root "所有短语" (every phrase) with one
// child per type. Fully expanded; the root stays open. Type nodes can be
// renamed in place when the tree allows editing.
class PhraseTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit PhraseTree(QWidget* parent = nullptr);

    // Rebuilds the nodes and selects the root.
    void setTypes(const QStringList& types);
    // The selected type; empty for the root (or nothing selected).
    QString selectedType() const;
    // Selects a type's node, adding it when the tree has none of that text.
    void selectType(const QString& type);
    void setRenamingAllowed(bool allowed) { m_renaming = allowed; }
    QTreeWidgetItem* root() const { return m_root; }

Q_SIGNALS:
    // The selection moved (empty for the root).
    void typeChosen(const QString& type);
    // A type node was renamed in place; a blank name was refused and undone.
    void typeRenamed(const QString& oldName, const QString& newName);

private:
    QTreeWidgetItem* addType(const QString& type);

    QTreeWidgetItem* m_root = nullptr;
    bool m_renaming = false;
    bool m_building = false;
};

} // namespace qm
