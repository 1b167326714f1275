#pragma once

#include "report/ReportObject.h"

#include <QTreeWidget>

namespace qm::report {

class DesignerDocument;
class ReportObject;
class ReportBand;
class ReportPage;

// Pages, their bands and the bands' objects as a tree. Picking an object here
// selects it on the page; objects hidden under others are reached this way.
class DesignerObjectTree : public QTreeWidget {
    Q_OBJECT
public:
    enum ItemKind { PageItem = 1, BandItem, ObjectItem };
    static constexpr int PointerRole = Qt::UserRole + 1;
    static constexpr int KindRole = Qt::UserRole + 2;

    explicit DesignerObjectTree(DesignerDocument* document, QWidget* parent = nullptr);

    void rebuild();
    // Marks these objects (no signal).
    void showSelection(const QList<ReportObject*>& objects);
    QTreeWidgetItem* itemFor(const void* element) const;

Q_SIGNALS:
    void objectsPicked(const QList<ReportObject*>& objects);
    void bandPicked(ReportBand* band);
    void pagePicked(ReportPage* page);

private:
    void onSelectionChanged();

    DesignerDocument* m_doc;
    bool m_updating = false;
};

} // namespace qm::report
