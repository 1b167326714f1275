/*
 * Builds a two-level tree, with datasets and their fields under one root and report variables
 * under another, and turns a double-click or Enter on a leaf into insertRequested. Each leaf
 * stores the exact text it inserts in TextRole; only field leaves also store their dataset in
 * DatasetRole. Root and dataset rows carry no text, so request ignores them. findField and
 * findVariable search that stored text, so they find items only after setData has filled the tree.
 */
#include "report/ui/DesignerDataBrowser.h"

#include <QKeyEvent>

namespace qm::report {

DesignerDataBrowser::DesignerDataBrowser(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("DesignerDataBrowser"));
    setHeaderLabels({QStringLiteral("数据")});
    setToolTip(QStringLiteral("双击字段或变量，插入到当前带区"));
    // Double-clicks go through request, which skips rows without insert text, so a double-click on
    // a root or dataset row only does the tree's default action.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { request(item); });
}

QString DesignerDataBrowser::fieldText(const QString& dataset, const QString& field)
{
    // Example: dataset FSaleXSD.XSReport and field Qty give [FSaleXSD.XSReport."Qty"]. The field
    // is quoted and the dataset is not.
    return QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
}

QString DesignerDataBrowser::variableText(const QString& variable)
{
    return QStringLiteral("[%1]").arg(variable);
}

void DesignerDataBrowser::setData(const QList<DesignerDataset>& datasets, const QStringList& variables)
{
    // clear removes every earlier item, so each call replaces the whole tree rather than adding to
    // it.
    clear();
    auto* dataRoot = new QTreeWidgetItem(this, {QStringLiteral("数据集")});
    for (const DesignerDataset& d : datasets) {
        auto* ds = new QTreeWidgetItem(dataRoot, {d.name});
        for (const QString& f : d.fields) {
            auto* item = new QTreeWidgetItem(ds, {f});
            // The insert text is stored on the item, so request and findField read it back instead
            // of rebuilding it from the parent row's name.
            item->setData(0, TextRole, fieldText(d.name, f));
            item->setData(0, DatasetRole, d.name);
            item->setToolTip(0, fieldText(d.name, f));
        }
    }
    auto* varRoot = new QTreeWidgetItem(this, {QStringLiteral("变量")});
    for (const QString& v : variables) {
        auto* item = new QTreeWidgetItem(varRoot, {v});
        item->setData(0, TextRole, variableText(v));
        item->setToolTip(0, variableText(v));
    }
    expandAll();
}

QTreeWidgetItem* DesignerDataBrowser::findField(const QString& dataset, const QString& field) const
{
    const QString text = fieldText(dataset, field);
    for (QTreeWidgetItemIterator it(const_cast<DesignerDataBrowser*>(this)); *it; ++it)
        if ((*it)->data(0, TextRole).toString() == text)
            return *it;
    return nullptr;
}

QTreeWidgetItem* DesignerDataBrowser::findVariable(const QString& variable) const
{
    const QString text = variableText(variable);
    // The empty-dataset test keeps a field item from matching even if its stored text happens to
    // equal the variable's text, because only variable items lack a DatasetRole.
    for (QTreeWidgetItemIterator it(const_cast<DesignerDataBrowser*>(this)); *it; ++it)
        if ((*it)->data(0, TextRole).toString() == text && (*it)->data(0, DatasetRole).toString().isEmpty())
            return *it;
    return nullptr;
}

void DesignerDataBrowser::request(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString text = item->data(0, TextRole).toString();
    // The dataset argument is empty for variables because their items never set DatasetRole.
    if (!text.isEmpty())
        Q_EMIT insertRequested(text, item->data(0, DatasetRole).toString());
}

void DesignerDataBrowser::keyPressEvent(QKeyEvent* event)
{
    // Enter is taken only on an item that has insert text; on any other item the key falls through
    // to the tree's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()
        && !currentItem()->data(0, TextRole).toString().isEmpty()) {
        request(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace qm::report
