/*
 * Shows the properties of the first selected element in a two-column table of captions and values,
 * and sends each edit to the document as a change on all selected elements. rebuildRows lays out
 * one row per PropertySpec of that element: the property name goes in the caption cell, and the
 * type and enum words go in the value cell. fillValue then writes the current value and decides
 * whether the cell can be edited. PropertyDelegate builds a type-specific editor and passes the
 * committed value to applyEdit, while check-box toggles arrive through onItemChanged. m_filling
 * marks the panel's own writes so they are not taken for user edits.
 */
#include "report/ui/DesignerPropertyPanel.h"

#include "report/DesignerDocument.h"
#include "report/DesignerTexts.h"
#include "report/PropertyTable.h"
#include "report/ReportElement.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <limits>

namespace qm::report {

namespace {

// These data roles sit on the value cells and hold the spec's type, its allowed enum words and the
// current enum word. NameRole sits on the caption cells.
constexpr int TypeRole = Qt::UserRole + 2;
constexpr int WordsRole = Qt::UserRole + 3;
constexpr int WordRole = Qt::UserRole + 4; // an enum value's word

QString ListText(const QStringList& list)
{
    // Joined with a full-width semicolon, which ListFromText accepts when splitting the text back.
    return list.join(QStringLiteral("；"));
}

QStringList ListFromText(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[;；,，、]"));
    // Example: "a; ;b，c" splits into "a", " ", "b", "c". Trimming turns " " into an empty string,
    // and removeAll drops it, leaving a, b, c.
    QStringList list = text.split(separators, Qt::SkipEmptyParts);
    for (QString& s : list)
        s = s.trimmed();
    list.removeAll(QString());
    return list;
}

QString NumberText(double value)
{
    // Three decimals, then trailing zeros and a bare point are removed. For example, 12.500
    // becomes "12.5" and 10.000 becomes "10", while 0.125 is kept as it is.
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
    return QString::number(value, 'f', 3).remove(trailingZeros);
}

// Editors by property type; the committed value goes to the document through
// the panel, never into the table itself.
class PropertyDelegate : public QStyledItemDelegate {
public:
    explicit PropertyDelegate(DesignerPropertyPanel* panel) : QStyledItemDelegate(panel), m_panel(panel) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // The editor is chosen by the stored type. Boolean rows get none because they toggle
        // through the check box, Bytes rows are not editable in a cell, and every other type uses
        // the default line edit.
        switch (PropertyType(index.data(TypeRole).toInt())) {
        case PropertyType::Length:
        case PropertyType::Number: {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setDecimals(2);
            // The ranges are fixed; a stored value outside them is clamped by the spin box when it
            // is loaded.
            spin->setRange(-10000, 10000);
            // Lengths step by 1 and other numbers by 0.5.
            spin->setSingleStep(PropertyType(index.data(TypeRole).toInt()) == PropertyType::Length ? 1 : 0.5);
            return spin;
        }
        case PropertyType::Integer: {
            auto* spin = new QSpinBox(parent);
            spin->setRange(-100000, 100000);
            return spin;
        }
        case PropertyType::Enum: {
            auto* combo = new QComboBox(parent);
            // Each entry shows its label but carries its word as item data, so setEditorData finds
            // the current entry by word and setModelData commits the word, not the label.
            for (const QString& word : index.data(WordsRole).toStringList())
                combo->addItem(DesignerTexts::enumLabel(word), word);
            return combo;
        }
        case PropertyType::Boolean:
        case PropertyType::Bytes:
            return nullptr;
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Numeric and text editors read the cell's edit value; the combo box uses the word stored
        // under WordRole instead.
        const QVariant value = index.data(Qt::EditRole);
        if (auto* d = qobject_cast<QDoubleSpinBox*>(editor))
            d->setValue(value.toDouble());
        else if (auto* i = qobject_cast<QSpinBox*>(editor))
            i->setValue(value.toInt());
        else if (auto* c = qobject_cast<QComboBox*>(editor))
            c->setCurrentIndex(c->findData(index.data(WordRole)));
        else if (auto* l = qobject_cast<QLineEdit*>(editor))
            l->setText(value.toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The property name is read from the caption cell in column 0, because the value cell does
        // not carry it.
        const QString name = index.siblingAtColumn(0).data(DesignerPropertyPanel::NameRole).toString();
        QVariant value;
        if (auto* d = qobject_cast<QDoubleSpinBox*>(editor))
            value = d->value();
        else if (auto* i = qobject_cast<QSpinBox*>(editor))
            value = i->value();
        else if (auto* c = qobject_cast<QComboBox*>(editor))
            value = c->currentData();
        else if (auto* l = qobject_cast<QLineEdit*>(editor))
            value = PropertyType(index.data(TypeRole).toInt()) == PropertyType::StringList
                ? QVariant(ListFromText(l->text()))
                : QVariant(l->text());
        // The model is never written here; the value goes only to the document, and the cell shows
        // a new value only when refresh or rebuildRows writes it. String-list rows were edited as
        // joined text and are split back above.
        m_panel->applyEdit(name, value);
    }

private:
    DesignerPropertyPanel* m_panel;
};

} // namespace

DesignerPropertyPanel::DesignerPropertyPanel(DesignerDocument* document, QWidget* parent)
    : QTableWidget(0, 2, parent), m_doc(document)
{
    setObjectName(QStringLiteral("DesignerPropertyPanel"));
    setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // The delegate is set only on the value column; the caption cells are made non-editable in
    // rebuildRows.
    setItemDelegateForColumn(1, new PropertyDelegate(this));
    // itemChanged also fires for the panel's own writes, and onItemChanged filters those out
    // through m_filling.
    connect(this, &QTableWidget::itemChanged, this, &DesignerPropertyPanel::onItemChanged);
}

void DesignerPropertyPanel::setElements(const QList<ReportElement*>& elements)
{
    // Two selections count as the same kind when their first elements share one properties table
    // object, compared by address. In that case the rows can stay and only the values are read
    // again.
    const bool sameKind = !elements.isEmpty() && !m_elements.isEmpty()
        && &elements.first()->properties() == &m_elements.first()->properties();
    m_elements = elements;
    // The row count must also match; otherwise the rows are laid out again.
    if (sameKind && rowCount() == elements.first()->properties().specs().size())
        refresh();
    else
        rebuildRows();
}

void DesignerPropertyPanel::rebuildRows()
{
    m_filling = true;
    // An editor open on the current cell is closed first, before setRowCount(0) deletes the items
    // under it.
    if (state() == QAbstractItemView::EditingState)
        closePersistentEditor(currentItem());
    setRowCount(0);
    if (!m_elements.isEmpty()) {
        const QList<PropertySpec>& specs = m_elements.first()->properties().specs();
        setRowCount(int(specs.size()));
        for (int row = 0; row < specs.size(); ++row) {
            const PropertySpec& spec = specs[row];
            auto* caption = new QTableWidgetItem(DesignerTexts::propertyLabel(spec.name));
            caption->setData(NameRole, spec.name);
            caption->setToolTip(spec.name);
            // Caption cells are enabled and selectable but never editable.
            caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(row, 0, caption);
            auto* value = new QTableWidgetItem;
            value->setData(TypeRole, int(spec.type));
            value->setData(WordsRole, spec.enumWords);
            setItem(row, 1, value);
        }
    }
    m_filling = false;
    refresh();
}

void DesignerPropertyPanel::refresh()
{
    if (m_elements.isEmpty())
        return;
    m_filling = true;
    const QList<PropertySpec>& specs = m_elements.first()->properties().specs();
    // Both bounds are checked, so a spec list longer than the table never reaches a missing row.
    for (int row = 0; row < specs.size() && row < rowCount(); ++row)
        fillValue(row, specs[row], m_elements.first()->get(specs[row].name));
    m_filling = false;
}

void DesignerPropertyPanel::fillValue(int row, const PropertySpec& spec, const QVariant& value)
{
    QTableWidgetItem* item = this->item(row, 1);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A read-only property still stays editable when it is the name.
    const bool editable = !spec.readOnly || spec.name == u"name";
    // The decoration is cleared on every fill, because only colour rows set one.
    item->setData(Qt::DecorationRole, QVariant());
    switch (spec.type) {
    case PropertyType::Boolean:
        // The display text is cleared so that only the check box shows.
        item->setData(Qt::DisplayRole, QVariant());
        item->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
        if (editable)
            flags |= Qt::ItemIsUserCheckable;
        break;
    case PropertyType::Length:
    case PropertyType::Number:
        item->setData(Qt::EditRole, value.toDouble());
        item->setData(Qt::DisplayRole, NumberText(value.toDouble()));
        break;
    case PropertyType::Enum:
        item->setData(WordRole, value.toString());
        item->setData(Qt::DisplayRole, DesignerTexts::enumLabel(value.toString()));
        break;
    case PropertyType::Color: {
        const QColor c = value.value<QColor>();
        QPixmap swatch(12, 12);
        swatch.fill(c);
        item->setData(Qt::DecorationRole, swatch);
        // A fully transparent colour shows as a word. An opaque colour shows as #rrggbb and a
        // partly transparent one as #aarrggbb.
        item->setData(Qt::DisplayRole, c.alpha() == 0 ? QStringLiteral("透明")
                                                      : c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb));
        break;
    }
    case PropertyType::Bytes: {
        const qsizetype size = value.toByteArray().size();
        // The size is rounded up to whole kilobytes: 1 byte shows 1 KB and 1025 bytes show 2 KB.
        // Empty data shows a placeholder.
        item->setData(Qt::DisplayRole, size == 0 ? QStringLiteral("（无）")
                                                 : QStringLiteral("（%1 KB）").arg((size + 1023) / 1024));
        break;
    }
    case PropertyType::StringList:
        item->setData(Qt::DisplayRole, ListText(value.toStringList()));
        break;
    default:
        item->setData(Qt::DisplayRole, value.toString());
        break;
    }
    // Booleans are edited through the check box and byte data not at all, so neither gets
    // ItemIsEditable.
    if (editable && spec.type != PropertyType::Boolean && spec.type != PropertyType::Bytes)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
}

void DesignerPropertyPanel::onItemChanged(QTableWidgetItem* item)
{
    // Only check-box cells pass this test, since text edits arrive through the delegate; writes
    // made while filling are ignored.
    if (m_filling || item->column() != 1 || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    applyEdit(nameAt(item->row()), item->checkState() == Qt::Checked);
}

bool DesignerPropertyPanel::applyEdit(const QString& name, const QVariant& value)
{
    if (m_elements.isEmpty() || name.isEmpty())
        return false;
    // One document call covers every selected element and reports whether anything changed.
    const bool changed = m_doc->setProperty(m_elements, name, value);
    if (!changed)
        refresh(); // a refused value shows the one in the template again
    return changed;
}

int DesignerPropertyPanel::rowOf(const QString& name) const
{
    // A linear search over the caption cells; it returns -1 when no row has that name.
    for (int row = 0; row < rowCount(); ++row)
        if (item(row, 0)->data(NameRole).toString() == name)
            return row;
    return -1;
}

QString DesignerPropertyPanel::nameAt(int row) const
{
    const QTableWidgetItem* caption = item(row, 0);
    // Null-checked because the row may lie outside the table.
    return caption ? caption->data(NameRole).toString() : QString();
}

} // namespace qm::report
