#pragma once

#include <QList>
#include <QTableWidget>

namespace qm::report {

class DesignerDocument;
class ReportElement;
struct PropertySpec;

// The properties of what is selected, by name, one row each, edited in place:
// numbers in spin boxes, switches as check boxes, choices in lists. An edit
// becomes one command on the document; with several objects selected it
// applies to each that has the property.
class DesignerPropertyPanel : public QTableWidget {
    Q_OBJECT
public:
    DesignerPropertyPanel(DesignerDocument* document, QWidget* parent = nullptr);

    // The first element's properties are shown; edits go to all of them.
    void setElements(const QList<ReportElement*>& elements);
    const QList<ReportElement*>& elements() const { return m_elements; }
    // The row of a property (by its name in the template), -1 when not shown.
    int rowOf(const QString& name) const;
    QString nameAt(int row) const;
    // Re-reads the values (after an undo, a drag …).
    void refresh();
    // The edit the panel's editors commit; public so the designer can route
    // its own small dialogs through the same path.
    bool applyEdit(const QString& name, const QVariant& value);

    static constexpr int NameRole = Qt::UserRole + 1;

private:
    void rebuildRows();
    void fillValue(int row, const PropertySpec& spec, const QVariant& value);
    void onItemChanged(QTableWidgetItem* item);

    DesignerDocument* m_doc;
    QList<ReportElement*> m_elements;
    bool m_filling = false;
};

} // namespace qm::report
