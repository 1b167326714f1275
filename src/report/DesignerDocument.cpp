/*
 * Keeps the template edited in the designer and routes edits through an undo stack of command
 * objects. Public methods check and normalise a request, build a command and push it. Pushing runs
 * redo, which changes the template and then calls notifyChanged. Commands that take objects, bands
 * or pages out hold them in a unique_ptr until undo puts them back, and record indexes so the old
 * order returns. Band-relative rectangles become page coordinates by stacking band heights below
 * the top margin; align, spread, copy and paste work in those coordinates.
 */
#include "report/DesignerDocument.h"

#include "report/TemplateLimits.h"

#include "report/DesignerTexts.h"
#include "report/ReportObjects.h"
#include "report/TemplateJson.h"

#include <QUndoCommand>

#include <algorithm>
#include <cmath>

namespace qm::report {

namespace {

// The values the loader would refuse are refused here too, so the designer
// cannot make a template that no longer opens.
bool WithinLimits(const ReportElement& element, const QString& name, const QVariant& value)
{
    // Every check reads the value as a number; a non-numeric value reads as 0.
    const double v = value.toDouble();
    const PropertySpec* spec = element.properties().find(name);
    // Length, Number and Integer properties must be finite and within ±kLength.
    if (spec && (spec->type == PropertyType::Length || spec->type == PropertyType::Number ||
                 spec->type == PropertyType::Integer) &&
        !(std::isfinite(v) && std::abs(v) <= TemplateLimits::kLength))
        return false;
    if (auto* band = dynamic_cast<const ReportBand*>(&element)) {
        // An Overlay band may have zero height; any other band needs a positive height. The
        // negated test also rejects NaN.
        if (name == u"height" && (band->kind == BandKind::Overlay ? v < 0 : !(v > 0)))
            return false;
        // fillToRows must lie between 0 and kFillToRows.
        if (name == u"fillToRows" && (v < 0 || v > TemplateLimits::kFillToRows))
            return false;
    }
    // fontSize must be above 0 and at most kFontSize.
    if (name == u"fontSize" && !(v > 0 && v <= TemplateLimits::kFontSize))
        return false;
    if ((name == u"paperWidth" || name == u"paperHeight") && v < TemplateLimits::kMinPaper)
        return false;
    return true;
}

// Bands and pages only append; putting an object back where it was takes the
// ones after that place out and appends them again.
void InsertObjectAt(ReportBand& band, std::unique_ptr<ReportObject> object, int index)
{
    // Example: band A,B,C and index 1. B and C go into tail, X is appended, then B and C are
    // appended again, giving A,X,B,C. An index at or past the end simply appends.
    std::vector<std::unique_ptr<ReportObject>> tail;
    while (int(band.objects().size()) > index)
        tail.push_back(band.takeObject(band.objects()[index].get()));
    band.addObject(std::move(object));
    for (auto& o : tail)
        band.addObject(std::move(o));
}

void InsertBandAt(ReportPage& page, std::unique_ptr<ReportBand> band, int index)
{
    std::vector<std::unique_ptr<ReportBand>> tail;
    while (int(page.bands().size()) > index)
        tail.push_back(page.takeBand(page.bands()[index].get()));
    page.addBand(std::move(band));
    for (auto& b : tail)
        page.addBand(std::move(b));
}

// Returns -1 when the object is not in the band.
int IndexInBand(const ReportBand& band, const ReportObject* object)
{
    for (size_t i = 0; i < band.objects().size(); ++i)
        if (band.objects()[i].get() == object)
            return int(i);
    return -1;
}

QList<ReportObject*> Order(const ReportBand& band)
{
    QList<ReportObject*> order;
    for (const auto& o : band.objects())
        order.append(o.get());
    return order;
}

void SetOrder(ReportBand& band, const QList<ReportObject*>& order)
{
    // Empties the band into held, then re-adds objects in the sequence of order, matching by
    // pointer.
    std::vector<std::unique_ptr<ReportObject>> held;
    while (!band.objects().empty())
        held.push_back(band.takeObject(band.objects().front().get()));
    for (ReportObject* wanted : order)
        for (auto& h : held)
            if (h.get() == wanted)
                band.addObject(std::move(h));
}

// Title, copies, unknown keys and pages all change sides. Pages move one at a time through take
// and add, because each template owns its pages. Swapping twice restores both templates.
void SwapContents(ReportTemplate& a, ReportTemplate& b)
{
    std::swap(a.title, b.title);
    std::swap(a.copies, b.copies);
    const QJsonObject keys = a.unknownKeys();
    a.setUnknownKeys(b.unknownKeys());
    b.setUnknownKeys(keys);
    std::vector<std::unique_ptr<ReportPage>> fromA;
    while (!a.pages().empty())
        fromA.push_back(a.takePage(a.pages().front().get()));
    while (!b.pages().empty())
        a.addPage(b.takePage(b.pages().front().get()));
    for (auto& p : fromA)
        b.addPage(std::move(p));
}

// What set() takes back: enums by their word, everything else as it is.
QVariant StoredForm(const PropertySpec& spec, const QVariant& canonical)
{
    // An enum's canonical value is an index into enumWords, so 2 is stored as enumWords[2]. An
    // index out of range gives an empty string.
    return spec.type == PropertyType::Enum ? QVariant(spec.enumWords.value(canonical.toInt())) : canonical;
}

bool SameRect(const QRectF& a, const QRectF& b)
{
    // Edges within 0.0005 of each other count as equal, so rounding noise is not treated as a move
    // or an overlap.
    auto near = [](double x, double y) { return std::abs(x - y) < 0.0005; };
    return near(a.left(), b.left()) && near(a.top(), b.top()) && near(a.width(), b.width())
        && near(a.height(), b.height());
}

// Base for every edit. Each subclass changes the template, then calls notifyChanged on the
// document.
class DocumentCommand : public QUndoCommand {
public:
    DocumentCommand(DesignerDocument* doc, const QString& text) : QUndoCommand(text), m_doc(doc) {}

protected:
    DesignerDocument* m_doc;
};

class InsertCommand : public DocumentCommand {
public:
    InsertCommand(DesignerDocument* doc, ReportBand* band, std::vector<std::unique_ptr<ReportObject>> objects,
                  const QString& text)
        : DocumentCommand(doc, text), m_band(band), m_held(std::move(objects))
    {
    }
    // Moves each held object into the band through the template's insertObject and records the
    // pointer it returns. The list is cleared first, so a repeated redo does not list objects
    // twice.
    void redo() override
    {
        m_inserted.clear();
        for (auto& o : m_held)
            m_inserted.append(m_doc->report().insertObject(*m_band, std::move(o)));
        m_held.clear();
        m_doc->notifyChanged();
    }
    void undo() override
    {
        // Takes the objects out in reverse and inserts each at the front of m_held, so m_held is
        // back in its first order for the next redo.
        for (auto it = m_inserted.rbegin(); it != m_inserted.rend(); ++it)
            m_held.insert(m_held.begin(), m_band->takeObject(*it));
        m_doc->notifyChanged();
    }
    const QList<ReportObject*>& inserted() const { return m_inserted; }

private:
    ReportBand* m_band;
    std::vector<std::unique_ptr<ReportObject>> m_held;
    QList<ReportObject*> m_inserted;
};

class DeleteCommand : public DocumentCommand {
public:
    // Object and band are recorded now; each index is read at redo time, after the earlier entries
    // are removed.
    DeleteCommand(DesignerDocument* doc, const QList<ReportObject*>& objects)
        : DocumentCommand(doc, DesignerTexts::action(QStringLiteral("delete")))
    {
        for (ReportObject* o : objects)
            m_entries.push_back({o, doc->report().bandOf(o), -1, nullptr});
    }
    void redo() override
    {
        for (Entry& e : m_entries) {
            e.index = IndexInBand(*e.band, e.object);
            e.held = e.band->takeObject(e.object);
        }
        m_doc->notifyChanged();
    }
    void undo() override
    {
        // Reverse order makes those indexes valid again. Deleting A and C from A,B,C records A at
        // 0, then C at 1 within B,C. Undo puts C back at 1 (B,C), then A at 0 (A,B,C).
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
            InsertObjectAt(*it->band, std::move(it->held), it->index);
        m_doc->notifyChanged();
    }

private:
    struct Entry {
        ReportObject* object;
        ReportBand* band;
        int index;
        std::unique_ptr<ReportObject> held;
    };
    std::vector<Entry> m_entries;
};

class PlaceCommand : public DocumentCommand {
public:
    // The source band and rectangle are read now, before anything moves; the target comes from the
    // placement.
    PlaceCommand(DesignerDocument* doc, const QList<DesignerPlacement>& placements, const QString& text)
        : DocumentCommand(doc, text)
    {
        for (const DesignerPlacement& p : placements)
            m_moves.append({p.object, doc->report().bandOf(p.object), -1, p.object->rect(), p.band, p.rect});
    }
    void redo() override
    {
        for (Move& m : m_moves) {
            // Only a change of band moves ownership. The object is appended to the target band,
            // and its old index is kept for undo.
            if (m.toBand != m.fromBand) {
                m.fromIndex = IndexInBand(*m.fromBand, m.object);
                m.toBand->addObject(m.fromBand->takeObject(m.object));
            }
            m.object->setGeometry(m.toRect.x(), m.toRect.y(), m.toRect.width(), m.toRect.height());
        }
        m_doc->notifyChanged();
    }
    void undo() override
    {
        // Reverse order restores indexes the same way as DeleteCommand. Each object returns to its
        // old band position and rectangle.
        for (auto it = m_moves.rbegin(); it != m_moves.rend(); ++it) {
            if (it->toBand != it->fromBand)
                InsertObjectAt(*it->fromBand, it->toBand->takeObject(it->object), it->fromIndex);
            const QRectF& r = it->fromRect;
            it->object->setGeometry(r.x(), r.y(), r.width(), r.height());
        }
        m_doc->notifyChanged();
    }

private:
    struct Move {
        ReportObject* object;
        ReportBand* fromBand;
        int fromIndex;
        QRectF fromRect;
        ReportBand* toBand;
        QRectF toRect;
    };
    QList<Move> m_moves;
};

class PropertyCommand : public DocumentCommand {
public:
    struct Change {
        ReportElement* element;
        QString name;
        QVariant before;
        QVariant after;
    };
    PropertyCommand(DesignerDocument* doc, QList<Change> changes, const QString& text)
        : DocumentCommand(doc, text), m_changes(std::move(changes))
    {
    }
    void redo() override { apply(true); }
    void undo() override { apply(false); }

private:
    void apply(bool forward)
    {
        for (const Change& c : m_changes) {
            const QVariant& v = forward ? c.after : c.before;
            // A name goes through the template's renameObject instead of set(). A name change on
            // an element that is not a ReportObject does nothing.
            if (c.name == u"name") {
                if (auto* object = dynamic_cast<ReportObject*>(c.element))
                    m_doc->report().renameObject(*object, v.toString());
            } else {
                c.element->set(c.name, v);
            }
        }
        m_doc->notifyChanged();
    }
    QList<Change> m_changes;
};

class OrderCommand : public DocumentCommand {
public:
    // Holds the band's full object sequence before and after. Redo and undo rebuild the band from
    // these lists through SetOrder.
    struct BandOrder {
        ReportBand* band;
        QList<ReportObject*> before;
        QList<ReportObject*> after;
    };
    OrderCommand(DesignerDocument* doc, QList<BandOrder> orders, const QString& text)
        : DocumentCommand(doc, text), m_orders(std::move(orders))
    {
    }
    void redo() override
    {
        for (const BandOrder& o : m_orders)
            SetOrder(*o.band, o.after);
        m_doc->notifyChanged();
    }
    void undo() override
    {
        for (const BandOrder& o : m_orders)
            SetOrder(*o.band, o.before);
        m_doc->notifyChanged();
    }

private:
    QList<BandOrder> m_orders;
};

class BandCommand : public DocumentCommand {
public:
    // Adding: band given, not yet in the page. Removing: band in the page.
    BandCommand(DesignerDocument* doc, ReportPage* page, std::unique_ptr<ReportBand> added, ReportBand* removed,
                const QString& text)
        : DocumentCommand(doc, text), m_page(page), m_adding(added != nullptr)
    {
        // A new band gets the page's band count as its index, so redo appends it.
        if (m_adding) {
            m_band = added.get();
            m_held = std::move(added);
            m_index = int(page->bands().size());
        } else {
            m_band = removed;
        }
    }
    void redo() override { m_adding ? put() : take(); }
    void undo() override { m_adding ? take() : put(); }

private:
    // Puts the held band back at m_index; ownership passes to the page.
    void put()
    {
        InsertBandAt(*m_page, std::move(m_held), m_index);
        m_doc->notifyChanged();
    }
    void take()
    {
        // Finds the band's current index first, so undoing a removal puts it back where it was.
        for (size_t i = 0; i < m_page->bands().size(); ++i)
            if (m_page->bands()[i].get() == m_band)
                m_index = int(i);
        m_held = m_page->takeBand(m_band);
        m_doc->notifyChanged();
    }
    ReportPage* m_page;
    bool m_adding;
    ReportBand* m_band = nullptr;
    std::unique_ptr<ReportBand> m_held;
    int m_index = 0;
};

class PageCommand : public DocumentCommand {
public:
    PageCommand(DesignerDocument* doc, std::unique_ptr<ReportPage> page, const QString& text)
        : DocumentCommand(doc, text), m_page(page.get()), m_held(std::move(page))
    {
    }
    // addPage appends, and undo takes the same page back by pointer.
    void redo() override
    {
        m_doc->report().addPage(std::move(m_held));
        m_doc->notifyChanged();
    }
    void undo() override
    {
        m_held = m_doc->report().takePage(m_page);
        m_doc->notifyChanged();
    }

private:
    ReportPage* m_page;
    std::unique_ptr<ReportPage> m_held;
};

class ReplaceCommand : public DocumentCommand {
public:
    // Keeps its own copy of other. Redo swaps it with the live template, and undo repeats the swap
    // to swap back.
    ReplaceCommand(DesignerDocument* doc, const ReportTemplate& other, const QString& text)
        : DocumentCommand(doc, text), m_other(std::make_unique<ReportTemplate>(other))
    {
    }
    void redo() override
    {
        SwapContents(m_doc->report(), *m_other);
        m_doc->notifyChanged();
    }
    void undo() override { redo(); }

private:
    std::unique_ptr<ReportTemplate> m_other;
};

} // namespace

DesignerDocument::DesignerDocument(const ReportTemplate& report, QObject* parent)
    : QObject(parent), m_report(std::make_unique<ReportTemplate>(report))
{
    // An empty template gets Page1 here, outside the undo stack, so the designer always has a
    // page.
    if (m_report->pages().empty())
        m_report->addPage(QStringLiteral("Page1"));
}

DesignerDocument::~DesignerDocument()
{
    // Commands hold objects taken out of the template; drop them first.
    m_undo.clear();
}

double DesignerDocument::bandTop(const ReportPage& page, const ReportBand* band)
{
    // Example: marginTop 10 with bands of height 20 and 8 puts the second band's top at 30. A band
    // that is not found gets the bottom of the last band.
    double top = page.marginTop;
    for (const auto& b : page.bands()) {
        if (b.get() == band)
            return top;
        top += b->height;
    }
    return top;
}

ReportBand* DesignerDocument::bandAt(const ReportPage& page, double pageY)
{
    double top = page.marginTop;
    for (const auto& b : page.bands()) {
        // Bands are half-open: with the example above, y 29.9 falls in the first band and 30 in
        // the second. A y above the margin or below the last band gives nullptr.
        if (pageY >= top && pageY < top + b->height)
            return b.get();
        top += b->height;
    }
    return nullptr;
}

ReportPage* DesignerDocument::pageOf(const ReportBand* band) const
{
    for (const auto& page : m_report->pages())
        for (const auto& b : page->bands())
            if (b.get() == band)
                return page.get();
    return nullptr;
}

ReportPage* DesignerDocument::pageOf(const ReportObject* object) const
{
    return pageOf(m_report->bandOf(object));
}

QRectF DesignerDocument::pageRect(const ReportObject* object) const
{
    const ReportBand* band = m_report->bandOf(object);
    const ReportPage* page = pageOf(band);
    // An object outside every page keeps its band-relative rectangle.
    if (!page)
        return object->rect();
    return object->rect().translated(page->marginLeft, bandTop(*page, band));
}

QList<ReportObject*> DesignerDocument::insertObjects(ReportBand& band,
                                                     std::vector<std::unique_ptr<ReportObject>> objects,
                                                     const QString& actionText)
{
    // An empty list pushes no command and returns an empty list.
    if (objects.empty())
        return {};
    auto* command = new InsertCommand(this, &band, std::move(objects), actionText);
    m_undo.push(command); // runs redo, which fills inserted()
    return command->inserted();
}

ReportObject* DesignerDocument::insertObject(ReportBand& band, std::unique_ptr<ReportObject> object,
                                             const QString& actionText)
{
    std::vector<std::unique_ptr<ReportObject>> list;
    list.push_back(std::move(object));
    const QList<ReportObject*> inserted = insertObjects(band, std::move(list), actionText);
    // value(0) gives nullptr when nothing was inserted.
    return inserted.value(0);
}

void DesignerDocument::deleteObjects(const QList<ReportObject*>& objects)
{
    if (!objects.isEmpty())
        m_undo.push(new DeleteCommand(this, objects));
}

bool DesignerDocument::place(const QList<DesignerPlacement>& placements, const QString& actionText)
{
    QList<DesignerPlacement> changed;
    // Each placement is copied so it can be adjusted before the command sees it.
    for (DesignerPlacement p : placements) {
        ReportBand* current = m_report->bandOf(p.object);
        // Objects not in any band are skipped.
        if (!current)
            continue;
        // A placement with no band keeps the object in its current band.
        if (!p.band)
            p.band = current;
        // Negative sizes are clamped to 0.
        p.rect = QRectF(p.rect.x(), p.rect.y(), std::max(0.0, p.rect.width()), std::max(0.0, p.rect.height()));
        // Placements that change neither band nor rectangle are dropped. If none remain, no
        // command is pushed and the call returns false.
        if (p.band == current && SameRect(p.rect, p.object->rect()))
            continue;
        changed.append(p);
    }
    if (changed.isEmpty())
        return false;
    m_undo.push(new PlaceCommand(this, changed, actionText));
    return true;
}

bool DesignerDocument::setProperty(const QList<ReportElement*>& elements, const QString& name,
                                   const QVariant& value)
{
    QList<PropertyCommand::Change> changes;
    // A rename needs exactly one object and a trimmed, non-empty new name. Names that are
    // unchanged or already used in the template are refused.
    if (name == u"name") {
        if (elements.size() != 1)
            return false;
        auto* object = dynamic_cast<ReportObject*>(elements.first());
        const QString newName = value.toString().trimmed();
        if (!object || newName.isEmpty() || newName == object->name())
            return false;
        if (m_report->findObject(newName))
            return false;
        changes.append({object, name, object->name(), newName});
    } else {
        for (ReportElement* e : elements) {
            const PropertySpec* spec = e->properties().find(name);
            QVariant canonical;
            // Elements without the property, read-only ones, and values the spec cannot coerce are
            // skipped. So are elements that already hold the value.
            if (!spec || spec->readOnly || !spec->coerce(value, &canonical))
                continue;
            if (spec->getRaw(*e) == canonical)
                continue;
            // One out-of-limit value cancels the whole change for every element, with no command
            // pushed.
            if (!WithinLimits(*e, name, canonical))
                return false;
            changes.append({e, name, e->get(name), StoredForm(*spec, canonical)});
        }
    }
    if (changes.isEmpty())
        return false;
    m_undo.push(new PropertyCommand(this, changes, DesignerTexts::action(QStringLiteral("property"))
                                                      + QLatin1Char(' ') + DesignerTexts::propertyLabel(name)));
    return true;
}

bool DesignerDocument::setProperties(ReportElement& element, const QVariantMap& values, const QString& actionText)
{
    QList<PropertyCommand::Change> changes;
    // Like setProperty for one element, except values are not passed through WithinLimits.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const PropertySpec* spec = element.properties().find(it.key());
        QVariant canonical;
        if (!spec || spec->readOnly || !spec->coerce(it.value(), &canonical))
            continue;
        if (spec->getRaw(element) == canonical)
            continue;
        changes.append({&element, it.key(), element.get(it.key()), StoredForm(*spec, canonical)});
    }
    if (changes.isEmpty())
        return false;
    m_undo.push(new PropertyCommand(this, changes, actionText));
    return true;
}

bool DesignerDocument::align(const QList<ReportObject*>& objects, DesignerAlign how)
{
    if (objects.size() < 2)
        return false;
    // Bounds is the union of all objects' page rectangles, starting from the first.
    QRectF bounds;
    for (ReportObject* o : objects)
        bounds = bounds.isNull() ? pageRect(o) : bounds.united(pageRect(o));
    QList<DesignerPlacement> placements;
    for (ReportObject* o : objects) {
        const QRectF page = pageRect(o);
        QPointF shift;
        switch (how) {
        // Example for Left: page x values 12 and 20 give a bounds left of 12, so the second object
        // shifts by -8. The shift is worked out in page coordinates but applied to the
        // band-relative rectangle, so objects in different bands line up.
        case DesignerAlign::Left: shift.setX(bounds.left() - page.left()); break;
        case DesignerAlign::Right: shift.setX(bounds.right() - page.right()); break;
        case DesignerAlign::HorizontalCenter: shift.setX(bounds.center().x() - page.center().x()); break;
        case DesignerAlign::Top: shift.setY(bounds.top() - page.top()); break;
        case DesignerAlign::Bottom: shift.setY(bounds.bottom() - page.bottom()); break;
        case DesignerAlign::VerticalCenter: shift.setY(bounds.center().y() - page.center().y()); break;
        }
        placements.append({o, nullptr, o->rect().translated(shift)});
    }
    // The table is indexed by the DesignerAlign value, so its order must follow that enum.
    static const char* const words[] = {"alignLeft", "alignRight", "alignTop", "alignBottom", "alignHCenter",
                                        "alignVCenter"};
    return place(placements, DesignerTexts::action(QString::fromLatin1(words[int(how)])));
}

bool DesignerDocument::spread(const QList<ReportObject*>& objects, DesignerSpread how)
{
    // Spreading needs at least three objects; the outer ones stay put and the rest move between
    // them.
    if (objects.size() < 3)
        return false;
    const bool horizontal = how == DesignerSpread::Horizontal;
    QList<ReportObject*> sorted = objects;
    // Sorts by leading edge in page coordinates; the stable sort keeps ties in selection order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](ReportObject* a, ReportObject* b) {
        return horizontal ? pageRect(a).left() < pageRect(b).left() : pageRect(a).top() < pageRect(b).top();
    });
    const QRectF first = pageRect(sorted.first());
    double end = 0;
    double sizes = 0;
    for (ReportObject* o : sorted) {
        const QRectF r = pageRect(o);
        end = std::max(end, horizontal ? r.right() : r.bottom());
        sizes += horizontal ? r.width() : r.height();
    }
    const double start = horizontal ? first.left() : first.top();
    // Example: width-10 objects at 0, 15 and 50 give end 60, sizes 30 and gap (60-0-30)/2 = 15, so
    // they land at 0, 25 and 50. Overlapping objects give a negative gap.
    const double gap = (end - start - sizes) / double(sorted.size() - 1);
    QList<DesignerPlacement> placements;
    double at = start;
    for (ReportObject* o : sorted) {
        const QRectF r = pageRect(o);
        const QPointF shift = horizontal ? QPointF(at - r.left(), 0) : QPointF(0, at - r.top());
        placements.append({o, nullptr, o->rect().translated(shift)});
        at += (horizontal ? r.width() : r.height()) + gap;
    }
    return place(placements, DesignerTexts::action(horizontal ? QStringLiteral("spreadH")
                                                              : QStringLiteral("spreadV")));
}

bool DesignerDocument::sameSize(const QList<ReportObject*>& objects, DesignerSize how)
{
    if (objects.size() < 2)
        return false;
    // The first object sets the size. Width changes only widths, Height only heights, and any
    // other value both.
    const QSizeF size = objects.first()->rect().size();
    QList<DesignerPlacement> placements;
    for (ReportObject* o : objects.mid(1)) {
        QRectF r = o->rect();
        if (how != DesignerSize::Height)
            r.setWidth(size.width());
        if (how != DesignerSize::Width)
            r.setHeight(size.height());
        placements.append({o, nullptr, r});
    }
    // Indexed by the DesignerSize value, like the align table.
    static const char* const words[] = {"sameWidth", "sameHeight", "sameSize"};
    return place(placements, DesignerTexts::action(QString::fromLatin1(words[int(how)])));
}

bool DesignerDocument::reorder(const QList<ReportObject*>& objects, bool toFront)
{
    QList<OrderCommand::BandOrder> orders;
    QList<ReportBand*> bands;
    // Each band is handled once, however many of its objects are listed.
    for (ReportObject* o : objects)
        if (ReportBand* b = m_report->bandOf(o); b && !bands.contains(b))
            bands.append(b);
    for (ReportBand* band : bands) {
        const QList<ReportObject*> before = Order(*band);
        QList<ReportObject*> moved;
        QList<ReportObject*> rest;
        // Splits the band's sequence but keeps each part's relative order. Moving B and D to the
        // front of A,B,C,D gives A,C,B,D; moving them to the back gives B,D,A,C.
        for (ReportObject* o : before)
            (objects.contains(o) ? moved : rest).append(o);
        const QList<ReportObject*> after = toFront ? rest + moved : moved + rest;
        // Bands whose order would not change get no entry. If no band changes, nothing is pushed.
        if (after != before)
            orders.append({band, before, after});
    }
    if (orders.isEmpty())
        return false;
    m_undo.push(new OrderCommand(this, orders,
                                DesignerTexts::action(toFront ? QStringLiteral("front") : QStringLiteral("back"))));
    return true;
}

ReportBand* DesignerDocument::addBand(ReportPage& page, BandKind kind)
{
    // Band names follow the kind ("MasterData1"), free over the page.
    QString base = toWord(kind);
    // Capitalises the kind's word and takes the first free number on the page, so MasterData2 when
    // MasterData1 exists.
    base[0] = base[0].toUpper();
    QString name;
    for (int n = 1;; ++n) {
        name = base + QString::number(n);
        if (!page.findBand(name))
            break;
    }
    auto band = std::make_unique<ReportBand>(kind, name);
    // Data bands start 8 high, all other kinds 20.
    band->height = kind == BandKind::MasterData || kind == BandKind::DetailData ? 8 : 20;
    // The pointer stays valid after undo, because the command keeps owning the band.
    ReportBand* result = band.get();
    m_undo.push(new BandCommand(this, &page, std::move(band), nullptr, DesignerTexts::action(QStringLiteral("addBand"))));
    return result;
}

void DesignerDocument::removeBand(ReportBand* band)
{
    // A band that belongs to no page is left alone.
    ReportPage* page = pageOf(band);
    if (page)
        m_undo.push(new BandCommand(this, page, nullptr, band, DesignerTexts::action(QStringLiteral("removeBand"))));
}

ReportPage* DesignerDocument::addPage()
{
    QString name;
    // Takes the first free PageN name, such as Page2 when only Page1 exists.
    for (int n = 1;; ++n) {
        name = QStringLiteral("Page") + QString::number(n);
        if (!m_report->findPage(name))
            break;
    }
    auto page = std::make_unique<ReportPage>(name);
    if (!m_report->pages().empty()) {
        // A new page takes the sheet of the last one: forms keep one paper size.
        const ReportPage& last = *m_report->pages().back();
        page->paperWidth = last.paperWidth;
        page->paperHeight = last.paperHeight;
        page->orientation = last.orientation;
        page->marginLeft = last.marginLeft;
        page->marginTop = last.marginTop;
        page->marginRight = last.marginRight;
        page->marginBottom = last.marginBottom;
    }
    ReportPage* result = page.get();
    m_undo.push(new PageCommand(this, std::move(page), DesignerTexts::action(QStringLiteral("addPage"))));
    return result;
}

void DesignerDocument::replaceTemplate(const ReportTemplate& other, const QString& actionText)
{
    m_undo.push(new ReplaceCommand(this, other, actionText));
}

QByteArray DesignerDocument::copyJson(const QList<ReportObject*>& objects) const
{
    // Builds a clipboard template with one page, zero left and top margins, and one MasterData
    // band named Clipboard.
    ReportTemplate clip;
    ReportPage* page = clip.addPage(QStringLiteral("Page1"));
    if (const ReportPage* source = objects.isEmpty() ? nullptr : pageOf(objects.first())) {
        page->paperWidth = source->paperWidth;
        page->paperHeight = source->paperHeight;
        page->orientation = source->orientation;
    }
    page->marginLeft = 0;
    page->marginTop = 0;
    ReportBand* band = page->addBand(BandKind::MasterData, QStringLiteral("Clipboard"));
    double bottom = 0;
    for (ReportObject* o : objects) {
        const ReportPage* source = pageOf(o);
        if (!source)
            continue;
        std::unique_ptr<ReportObject> copy = o->clone();
        // Copies keep page-relative y with the source band's top included, and x without the left
        // margin. So objects from several bands keep their layout: margin 10, band top 30 and
        // object y 2 give y 32.
        const QRectF r = pageRect(o).translated(-source->marginLeft, 0);
        copy->setGeometry(r.x(), r.y(), r.width(), r.height());
        bottom = std::max(bottom, r.bottom());
        band->addObject(std::move(copy));
    }
    // The band's height is the lowest copied bottom, so every copy fits inside it.
    band->height = bottom;
    return TemplateJson::write(clip);
}

QList<ReportObject*> DesignerDocument::pasteJson(const QByteArray& json, ReportBand& band)
{
    std::unique_ptr<ReportTemplate> clip = TemplateJson::read(json, nullptr);
    ReportPage* target = pageOf(&band);
    if (!clip || !target)
        return {};
    std::vector<std::unique_ptr<ReportObject>> objects;
    const double targetTop = bandTop(*target, &band);
    // Moves each clipboard object into the target band's coordinates by subtracting that band's
    // page top. A copy at y 32 pasted into a band whose top is 40 gets y -8.
    for (const auto& page : clip->pages())
        for (const auto& b : page->bands())
            while (!b->objects().empty()) {
                std::unique_ptr<ReportObject> o = b->takeObject(b->objects().front().get());
                const double y = bandTop(*page, b.get()) + o->top() - targetTop;
                o->setGeometry(o->left(), y, o->width(), o->height());
                objects.push_back(std::move(o));
            }
    if (objects.empty())
        return {};
    double top = objects.front()->top();
    double bottom = objects.front()->top() + objects.front()->height();
    for (const auto& o : objects) {
        top = std::min(top, o->top());
        bottom = std::max(bottom, o->top() + o->height());
    }
    // Keep the group inside the band where it can.
    double dy = 0;
    // A group starting above the band moves down by its overhang, so -8 becomes a shift of 8. A
    // group past the band's bottom moves up, but never above 0.
    if (top < 0)
        dy = -top;
    else if (bottom > band.height)
        dy = -std::min(top, bottom - band.height);
    // True when any pasted object would land exactly on an existing object in the band.
    auto covers = [&](double sx, double sy) {
        for (const auto& o : objects)
            for (const auto& e : band.objects())
                if (SameRect(o->rect().translated(sx, sy), e->rect()))
                    return true;
        return false;
    };
    double dx = 0;
    // Pasting onto the same place cascades: up to 50 steps of 5 to the right, and 5 down while the
    // group still fits the band's height.
    for (int i = 0; i < 50 && covers(dx, dy); ++i) {
        dx += 5;
        if (bottom + dy + 5 <= band.height)
            dy += 5;
    }
    for (auto& o : objects)
        o->setGeometry(o->left() + dx, o->top() + dy, o->width(), o->height());
    return insertObjects(band, std::move(objects), DesignerTexts::action(QStringLiteral("paste")));
}

ReportObject* DesignerDocument::insertText(ReportBand& band, const QString& text, QPointF at,
                                           const QString& actionText)
{
    auto object = std::make_unique<TextObject>();
    object->text = text;
    // Height follows the band but is clamped between 3 and 6, so an 8 band gives 6 and a 2 band
    // gives 3. Width is always 30.
    const double height = std::min(6.0, std::max(3.0, band.height));
    object->setGeometry(at.x(), at.y(), 30, height);
    return insertObject(band, std::move(object), actionText);
}

} // namespace qm::report
