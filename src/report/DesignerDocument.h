#pragma once

#include "report/ReportTemplate.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QUndoStack>

#include <memory>
#include <vector>

namespace qm::report {

// Where an object sits: its band and its rectangle in that band (mm).
struct DesignerPlacement {
    ReportObject* object = nullptr;
    ReportBand* band = nullptr;
    QRectF rect;
};

enum class DesignerAlign { Left, Right, Top, Bottom, HorizontalCenter, VerticalCenter };
enum class DesignerSpread { Horizontal, Vertical };
enum class DesignerSize { Width, Height, Both };

// The template being designed and every change made to it. Each user action
// is one command on the undo stack (a whole drag, one property edit, one
// paste), so undo takes back exactly what the user did. Objects and bands
// keep their addresses for the life of the document: a deleted object is held
// by its command, not destroyed, so commands may point at them.
class DesignerDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignerDocument(const ReportTemplate& report, QObject* parent = nullptr);
    ~DesignerDocument() override;

    ReportTemplate& report() { return *m_report; }
    const ReportTemplate& report() const { return *m_report; }
    QUndoStack* undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    void markSaved() { m_undo.setClean(); }

    // Bands are laid out one under the other from the page's top margin in
    // their list order; this is the top of the band on the page (mm).
    static double bandTop(const ReportPage& page, const ReportBand* band);
    // The band under a page position (mm), nullptr below the last band.
    static ReportBand* bandAt(const ReportPage& page, double pageY);
    ReportPage* pageOf(const ReportBand* band) const;
    ReportPage* pageOf(const ReportObject* object) const;
    // The object's rectangle on its page (mm).
    QRectF pageRect(const ReportObject* object) const;

    // Inserting takes the objects over; names that are empty or taken are
    // replaced by free ones. Returns the inserted objects.
    QList<ReportObject*> insertObjects(ReportBand& band, std::vector<std::unique_ptr<ReportObject>> objects,
                                       const QString& actionText);
    ReportObject* insertObject(ReportBand& band, std::unique_ptr<ReportObject> object,
                               const QString& actionText);
    void deleteObjects(const QList<ReportObject*>& objects);
    // Moves and resizes several objects (possibly into other bands) as one step.
    // Placements equal to the present ones are left out; false when nothing changes.
    bool place(const QList<DesignerPlacement>& placements, const QString& actionText);
    // Sets a property of several elements as one step ("name" renames, and
    // refuses a name another object holds). False when no element changes.
    bool setProperty(const QList<ReportElement*>& elements, const QString& name, const QVariant& value);
    bool setProperty(ReportElement& element, const QString& name, const QVariant& value)
    {
        return setProperty(QList<ReportElement*>{&element}, name, value);
    }
    // Several properties of one element at once (a background picture and its file name).
    bool setProperties(ReportElement& element, const QVariantMap& values, const QString& actionText);

    // Alignment to the selection's bounds, in page coordinates; objects stay in their bands.
    bool align(const QList<ReportObject*>& objects, DesignerAlign how);
    // Equal gaps between the objects, the outermost two staying where they are.
    bool spread(const QList<ReportObject*>& objects, DesignerSpread how);
    // The size of the first object given to the others.
    bool sameSize(const QList<ReportObject*>& objects, DesignerSize how);
    // Front: drawn last. Order among the moved objects is kept.
    bool reorder(const QList<ReportObject*>& objects, bool toFront);

    ReportBand* addBand(ReportPage& page, BandKind kind);
    void removeBand(ReportBand* band);
    ReportPage* addPage();

    // Replaces the whole template (a recovered design) as one undoable step.
    void replaceTemplate(const ReportTemplate& other, const QString& actionText);

    // The objects as template JSON: one page, one band, each object at its
    // place on the page. Pasting puts them into a band where they lay on the
    // page, moved aside when they would cover what they were copied from.
    QByteArray copyJson(const QList<ReportObject*>& objects) const;
    QList<ReportObject*> pasteJson(const QByteArray& json, ReportBand& band);

    // A text object with the text at the place (band coordinates), sized for a field.
    ReportObject* insertText(ReportBand& band, const QString& text, QPointF at, const QString& actionText);

    // Called by commands after they changed the template.
    void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    // The template changed (any command done or undone).
    void changed();

private:
    std::unique_ptr<ReportTemplate> m_report;
    QUndoStack m_undo;
};

} // namespace qm::report
