/*
 * Mirrors the document's pages, bands and objects as a three-level tree and maps the tree's
 * selection back to those elements. Each item stores its element's address in PointerRole and its
 * level in KindRole. itemFor and onSelectionChanged work only through these addresses, so the tree
 * must be rebuilt whenever the document's elements are replaced. m_updating marks selection
 * changes the tree makes itself, in rebuild or showSelection, so that they raise no signal.
 */
#include "report/ui/DesignerObjectTree.h"

#include "report/DesignerDocument.h"
#include "report/DesignerTexts.h"

#include <QHeaderView>

namespace qm::report {

DesignerObjectTree::DesignerObjectTree(DesignerDocument* document, QWidget* parent)
    : QTreeWidget(parent), m_doc(document)
{
    setObjectName(QStringLiteral("DesignerObjectTree"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型")});
    // The name column takes the spare width; because last-section stretch is off, the type column
    // keeps its own size.
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setStretchLastSection(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &DesignerObjectTree::onSelectionChanged);
    rebuild();
}

void DesignerObjectTree::rebuild()
{
    m_updating = true;
    // The selection is saved as element addresses rather than items, because clear deletes every
    // item. After the rebuild each saved address that still has an item is selected again, and
    // addresses of removed elements find no item.
    const QList<QTreeWidgetItem*> before = selectedItems();
    QList<const void*> selected;
    for (QTreeWidgetItem* item : before)
        selected.append(reinterpret_cast<const void*>(item->data(0, PointerRole).value<quintptr>()));
    clear();
    for (const auto& page : m_doc->report().pages()) {
        auto* pageItem = new QTreeWidgetItem(this, {page->name, QStringLiteral("页面")});
        // The address is stored as an integer inside the QVariant and cast back by KindRole in
        // onSelectionChanged.
        pageItem->setData(0, PointerRole, quintptr(page.get()));
        pageItem->setData(0, KindRole, int(PageItem));
        for (const auto& band : page->bands()) {
            auto* bandItem = new QTreeWidgetItem(pageItem, {band->name, DesignerTexts::bandLabel(toWord(band->kind))});
            bandItem->setData(0, PointerRole, quintptr(band.get()));
            bandItem->setData(0, KindRole, int(BandItem));
            for (const auto& o : band->objects()) {
                auto* objectItem = new QTreeWidgetItem(bandItem, {o->name(), DesignerTexts::kindLabel(o->kindWord())});
                objectItem->setData(0, PointerRole, quintptr(o.get()));
                objectItem->setData(0, KindRole, int(ObjectItem));
            }
        }
    }
    expandAll();
    for (const void* p : selected)
        if (QTreeWidgetItem* item = itemFor(p))
            item->setSelected(true);
    m_updating = false;
}

QTreeWidgetItem* DesignerObjectTree::itemFor(const void* element) const
{
    // Pages, bands and objects are all found by this one linear walk, since each stored address
    // stands for exactly one element.
    for (QTreeWidgetItemIterator it(const_cast<DesignerObjectTree*>(this)); *it; ++it)
        if ((*it)->data(0, PointerRole).value<quintptr>() == quintptr(element))
            return *it;
    return nullptr;
}

void DesignerObjectTree::showSelection(const QList<ReportObject*>& objects)
{
    m_updating = true;
    clearSelection();
    QTreeWidgetItem* first = nullptr;
    for (ReportObject* o : objects)
        if (QTreeWidgetItem* item = itemFor(o)) {
            item->setSelected(true);
            if (!first)
                first = item;
        }
    if (first)
        scrollToItem(first);
    m_updating = false;
}

void DesignerObjectTree::onSelectionChanged()
{
    if (m_updating)
        return;
    QList<ReportObject*> objects;
    ReportBand* band = nullptr;
    ReportPage* page = nullptr;
    for (QTreeWidgetItem* item : selectedItems()) {
        const quintptr p = item->data(0, PointerRole).value<quintptr>();
        // KindRole alone decides which pointer type the stored address is cast to, so rebuild must
        // always write both roles together.
        switch (item->data(0, KindRole).toInt()) {
        case ObjectItem: objects.append(reinterpret_cast<ReportObject*>(p)); break;
        case BandItem: band = reinterpret_cast<ReportBand*>(p); break;
        case PageItem: page = reinterpret_cast<ReportPage*>(p); break;
        }
    }
    // Objects take precedence over bands, and bands over pages. For example, selecting a page, a
    // band and two objects emits only objectsPicked with the two objects. Among several selected
    // bands, the last one in selectedItems order is reported.
    if (!objects.isEmpty())
        Q_EMIT objectsPicked(objects);
    else if (band)
        Q_EMIT bandPicked(band);
    else if (page)
        Q_EMIT pagePicked(page);
}

} // namespace qm::report
