#pragma once

#include "security/Rights.h"

#include <QList>
#include <QString>
#include <initializer_list>

namespace qm {

class Database;

// One module's fixed rights tree: a root, its groups (one per window or
// command) and the rights under each group. Node n - 1 corresponds to
// character n of the module's rights string in Employee.
class RightsTree {
public:
    enum class Kind { Root, Group, Right };
    struct Node {
        QString text;
        Kind kind;
        int parent; // index of the parent node, -1 for the root
    };

    static const RightsTree& of(RightsModule module);
    // The tree of a Modules row ID; nullptr for an ID that names no module.
    static const RightsTree* forId(int moduleId);
    static const QList<RightsModule>& modules();

    RightsModule module() const { return m_module; }
    // The Employee column that keeps the module's rights: "A_XTWH", "A_JCSJ", "A_XSGL".
    QString column() const { return m_column; }
    int count() const { return int(m_nodes.size()); }
    const Node& node(int index) const { return m_nodes.at(index); }
    QList<int> children(int index) const;
    // The 1-based position of a group ("客户资料") or of a right under it
    // ("客户资料", "打印"); 0 when the tree has no such node.
    int position(const QString& group, const QString& right = {}) const;

    // The texts of the rights that a group's read-only right goes with.
    static QString readOnlyText() { return QStringLiteral("只读"); }
    static QString runText() { return QStringLiteral("执行"); }

private:
    struct Group {
        const char16_t* text;
        const char16_t* rights; // blank-separated
    };
    RightsTree(RightsModule module, const char* column, const char16_t* root, std::initializer_list<Group> groups);

    RightsModule m_module;
    QString m_column;
    QList<Node> m_nodes;
};

// The ticks of one tree while rights are looked at or edited. Only the
// rights carry their own tick; a group or the root is ticked when all the
// rights below it are, partly ticked when some are, so what the tree shows
// and what is saved cannot drift apart.
class RightsTicks {
public:
    enum class State { Unticked, Partly, Ticked };

    explicit RightsTicks(const RightsTree& tree);

    const RightsTree& tree() const { return *m_tree; }

    // Loads a rights string as it is, without the ticking rules: character
    // n "1" ticks node n - 1, anything else or a missing character unticks.
    void load(const QString& rights);
    // One character per node: "1" for a ticked or partly ticked node.
    QString rights() const;

    State state(int index) const;
    bool granted(int index) const { return state(index) != State::Unticked; }

    // The operator's tick or untick, with the rules that keep rights
    // consistent: a group or the root takes everything below it along;
    // ticking a right other than 只读 and 执行 ticks its group's 只读 too;
    // unticking a group's 只读 unticks the whole group.
    void setTicked(int index, bool ticked);
    void tickAll();
    void clearAll();

private:
    const RightsTree* m_tree;
    QList<bool> m_ticked; // per node; meaningful for rights only
};

// A row of table Modules in the template database.
struct RightsModuleRow {
    int id = 0;
    QString name;  // "系统维护", "基础资料", "送货管理"
    QString field; // "A_XTWH", "A_JCSJ", "A_XSGL"
};

// The module rows 1 to 3, in ID order.
QList<RightsModuleRow> loadRightsModules(Database& templateDb);

} // namespace qm
