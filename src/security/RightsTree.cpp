/*
 * Builds the three fixed rights trees and the tick state an operator edits over one of them. Each
 * tree is a flat node list in depth-first order: the root, then each group followed by its rights,
 * so a node's index plus one is its character in the module's rights string. RightsTicks keeps one
 * flag per node, derives group and root states from the rights below them, and setTicked applies
 * the tick rules before rights() turns the state back into the saved string.
 */
#include "security/RightsTree.h"

#include "store/Database.h"

#include <QSqlQuery>
#include <QStringList>

namespace qm {

RightsTree::RightsTree(RightsModule module, const char* column, const char16_t* root,
                       std::initializer_list<Group> groups)
    : m_module(module), m_column(QString::fromLatin1(column))
{
    m_nodes.append({QString::fromUtf16(root), Kind::Root, -1});
    for (const Group& g : groups) {
        const int groupIndex = int(m_nodes.size());
        m_nodes.append({QString::fromUtf16(g.text), Kind::Group, 0});
        // The text is split on single blanks, and each right's parent is the group just appended,
        // which keeps the order depth-first.
        for (const QString& right : QString::fromUtf16(g.rights).split(QLatin1Char(' ')))
            m_nodes.append({right, Kind::Right, groupIndex});
    }
}

// The trees are function-local statics, built on the first call and shared afterwards. For
// example, in the system tree 系统维护 is node 0, 公司信息 node 1 and its 只读 node 2, so that right is
// character 3, as Rights::CompanyInfo says.
const RightsTree& RightsTree::of(RightsModule module)
{
    static const RightsTree system(RightsModule::System, "A_XTWH", u"系统维护",
                                   {{u"公司信息", u"只读 编辑"},
                                    {u"系统参数设置", u"执行"},
                                    {u"打印样式设计", u"只读 新增 编辑 删除"},
                                    {u"系统日志查询", u"只读 删除 打印"},
                                    {u"更改密码", u"执行"},
                                    {u"用户管理", u"只读 新增 编辑 删除"},
                                    {u"用户权限", u"执行"},
                                    {u"数据备份", u"执行"},
                                    {u"数据恢复", u"执行"},
                                    {u"系统初始化", u"执行"},
                                    {u"压缩整理数据库", u"执行"}});
    static const RightsTree master(RightsModule::Master, "A_JCSJ", u"基础资料",
                                   {{u"产品类别", u"只读 新增 编辑 删除"},
                                    {u"产品资料", u"只读 新增 编辑 删除 打印 设计"},
                                    {u"客户资料", u"只读 新增 编辑 删除 打印 设计"},
                                    {u"其他资料", u"只读 新增 编辑 删除"},
                                    {u"短信常用短语", u"只读 新增 编辑 删除 打印 设计"}});
    static const RightsTree sales(RightsModule::Sales, "A_XSGL", u"送货管理",
                                  {{u"送货开单", u"只读 新增 编辑 删除 打印 签回 收款 作废 批处理"},
                                   {u"送货单参数设置", u"执行"},
                                   {u"短信发送", u"执行"},
                                   {u"短信功能设置", u"执行"},
                                   {u"短信发送查询", u"只读 删除 打印 设计"},
                                   {u"送货报表统计", u"执行"}});
    switch (module) {
    case RightsModule::System: return system;
    case RightsModule::Master: return master;
    // Sales, and any value outside the enum, falls through to the sales tree.
    case RightsModule::Sales: break;
    }
    return sales;
}

const RightsTree* RightsTree::forId(int moduleId)
{
    if (moduleId < 1 || moduleId > 3)
        return nullptr;
    return &of(RightsModule(moduleId));
}

const QList<RightsModule>& RightsTree::modules()
{
    static const QList<RightsModule> all = {RightsModule::System, RightsModule::Master, RightsModule::Sales};
    return all;
}

QList<int> RightsTree::children(int index) const
{
    QList<int> result;
    // Children always come after their parent in the list, so the scan starts there; a right has
    // no children and gives an empty list.
    for (int i = index + 1; i < count(); ++i) {
        if (m_nodes.at(i).parent == index)
            result.append(i);
    }
    return result;
}

int RightsTree::position(const QString& group, const QString& right) const
{
    // Only the first group with the text is searched; a right missing there gives 0. In the master
    // tree 客户资料 is node 13 and its 打印 is node 18, so ("客户资料", "打印") gives 19, matching
    // Rights::CustomerPrint.
    for (int g = 0; g < count(); ++g) {
        if (m_nodes.at(g).kind != Kind::Group || m_nodes.at(g).text != group)
            continue;
        if (right.isEmpty())
            return g + 1;
        for (int r : children(g)) {
            if (m_nodes.at(r).text == right)
                return r + 1;
        }
        return 0;
    }
    return 0;
}

RightsTicks::RightsTicks(const RightsTree& tree) : m_tree(&tree), m_ticked(tree.count(), false) {}

void RightsTicks::load(const QString& rights)
{
    // Every node, groups and root included, takes its character; positions past the string's end
    // untick, and characters past the tree's end are ignored.
    for (int i = 0; i < m_tree->count(); ++i)
        m_ticked[i] = i < rights.size() && rights.at(i) == QLatin1Char('1');
}

QString RightsTicks::rights() const
{
    QString result;
    result.reserve(m_tree->count());
    // A group or the root writes "1" when any right below it is ticked; 公司信息 with only 只读 ticked
    // makes the string start "1110".
    for (int i = 0; i < m_tree->count(); ++i)
        result.append(granted(i) ? QLatin1Char('1') : QLatin1Char('0'));
    return result;
}

RightsTicks::State RightsTicks::state(int index) const
{
    const RightsTree::Node& n = m_tree->node(index);
    if (n.kind == RightsTree::Kind::Right)
        return m_ticked.at(index) ? State::Ticked : State::Unticked;
    // For the root, every right in the tree counts; for a group, only its own rights do. A group
    // with no rights counts 0 of 0 and is Unticked.
    int ticked = 0, all = 0;
    for (int i = index + 1; i < m_tree->count(); ++i) {
        const RightsTree::Node& below = m_tree->node(i);
        if (below.kind != RightsTree::Kind::Right)
            continue;
        if (n.kind == RightsTree::Kind::Group && below.parent != index)
            continue;
        ++all;
        if (m_ticked.at(i))
            ++ticked;
    }
    if (ticked == 0)
        return State::Unticked;
    return ticked == all ? State::Ticked : State::Partly;
}

void RightsTicks::setTicked(int index, bool ticked)
{
    const RightsTree::Node& n = m_tree->node(index);
    switch (n.kind) {
    // The root and a group set the flags below them directly, without the single-right rules,
    // since every sibling gets the same value.
    case RightsTree::Kind::Root:
        for (int i = 0; i < m_tree->count(); ++i)
            m_ticked[i] = ticked;
        return;
    case RightsTree::Kind::Group:
        for (int child : m_tree->children(index))
            m_ticked[child] = ticked;
        return;
    case RightsTree::Kind::Right: break;
    }
    m_ticked[index] = ticked;
    const QList<int> siblings = m_tree->children(n.parent);
    // For example, ticking 打印 under 客户资料 also ticks its 只读, which leaves the group Partly ticked.
    if (ticked && n.text != RightsTree::readOnlyText() && n.text != RightsTree::runText()) {
        // Any right to change something is of no use without seeing it.
        for (int s : siblings) {
            if (m_tree->node(s).text == RightsTree::readOnlyText())
                m_ticked[s] = true;
        }
    } else if (!ticked && n.text == RightsTree::readOnlyText()) {
        for (int s : siblings)
            m_ticked[s] = false;
    }
}

void RightsTicks::tickAll()
{
    setTicked(0, true);
}

void RightsTicks::clearAll()
{
    setTicked(0, false);
}

QList<RightsModuleRow> loadRightsModules(Database& templateDb)
{
    QList<RightsModuleRow> rows;
    // Columns are read by their place in the SELECT; a missing Modules row leaves the list
    // shorter.
    QSqlQuery q = templateDb.query(
        QStringLiteral("SELECT ID, A_Name, A_Field FROM Modules WHERE ID BETWEEN 1 AND 3 ORDER BY ID"));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return rows;
}

} // namespace qm
