/*
 * Draws one page of the report as a graphics scene in millimetre units and turns mouse and key
 * input into document edits. rebuild throws away every item and recreates the paper, background
 * scan, grid, bands and one DesignerObjectItem per object, and it runs on each document change.
 * The selection is kept in m_order, a list of objects in the order they were picked, because items
 * do not survive a rebuild. During a move, resize or band-height drag only item geometry and
 * guides change. finishDrag then turns the result into a single place or setProperty call.
 * m_rebuilding silences the selection handler while the scene changes the selection itself.
 */
#include "report/ui/DesignerScene.h"

#include "report/DesignerPainter.h"
#include "report/DesignerTexts.h"
#include "report/ReportObjects.h"

#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace qm::report {

namespace {

// This fixed side is used only when no view is attached; with a view, handleRect sizes handles in
// pixels instead.
constexpr double HandleMm = 1.6; // a handle's side at 100 %

// Paper, printable area and the grid under everything else.
class PageItem : public QGraphicsItem {
public:
    PageItem(const ReportPage& page, const DesignerScene* scene) : m_page(page), m_scene(scene) { setZValue(-100); }
    QRectF boundingRect() const override
    {
        const QSizeF s = m_page.pageSize();
        // The extra margin on the right and bottom covers the shadow drawn 1.5 mm down and to the
        // right.
        return QRectF(QPointF(0, 0), s).adjusted(-1, -1, 3, 3);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF paper(QPointF(0, 0), m_page.pageSize());
        p->fillRect(paper.translated(1.5, 1.5), QColor(0, 0, 0, 60));
        p->fillRect(paper, Qt::white);
        p->setPen(QPen(QColor(160, 160, 160), 0));
        p->drawRect(paper);
    }

private:
    const ReportPage& m_page;
    const DesignerScene* m_scene;
};

class GridItem : public QGraphicsItem {
public:
    GridItem(const ReportPage& page, double grid) : m_page(page), m_grid(grid) { setZValue(-85); }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_page.pageSize()); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        const QSizeF s = m_page.pageSize();
        const QRectF area(m_page.marginLeft, m_page.marginTop, s.width() - m_page.marginLeft - m_page.marginRight,
                          s.height() - m_page.marginTop - m_page.marginBottom);
        // Every grid step would be a grey wash when zoomed out: draw every
        // fifth line then, and every tenth darker.
        const double pxPerMm = option->levelOfDetailFromTransform(p->worldTransform());
        double step = m_grid > 0 ? m_grid : 1;
        // Example: with a 1 mm grid at 2 px per mm, 1 × 2 = 2 is below 6, so the step becomes 5 mm
        // (10 px) and lines are drawn every 5 mm.
        while (step * pxPerMm < 6)
            step *= 5;
        p->setPen(QPen(QColor(225, 232, 242), 0));
        // The 1e-6 slack keeps the last line when floating-point sums land just past the edge.
        for (double x = area.left(); x <= area.right() + 1e-6; x += step)
            p->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        for (double y = area.top(); y <= area.bottom() + 1e-6; y += step)
            p->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p->setPen(QPen(QColor(190, 200, 220), 0));
        p->drawRect(area);
    }

private:
    const ReportPage& m_page;
    double m_grid;
};

class BandItem : public QGraphicsItem {
public:
    BandItem(const ReportPage& page, const ReportBand& band, bool current)
        : m_page(page), m_band(band), m_current(current)
    {
        setZValue(-80);
    }
    QRectF rect() const
    {
        const double width = m_page.pageSize().width() - m_page.marginLeft - m_page.marginRight;
        // The band's top comes from the document, which stacks the bands; its width spans the
        // printable area between the margins.
        return QRectF(m_page.marginLeft, DesignerDocument::bandTop(m_page, &m_band), width, m_band.height);
    }
    QRectF boundingRect() const override { return rect().adjusted(-0.5, -0.5, 0.5, 0.5); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF r = rect();
        // The current band gets a faint highlight.
        if (m_current)
            p->fillRect(r, QColor(255, 245, 200, 70));
        p->setPen(QPen(QColor(110, 140, 200), 0, Qt::DashLine));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        QString caption = DesignerTexts::bandLabel(toWord(m_band.kind)) + QStringLiteral("：") + m_band.name;
        if (!m_band.dataset.isEmpty())
            caption += QStringLiteral(" [") + m_band.dataset + QLatin1Char(']');
        QFont font(DesignerPainter::defaultFontFamily());
        font.setPointSizeF(6.5);
        p->setPen(QColor(110, 140, 200));
        DesignerPainter::drawText(*p, r.adjusted(0.5, 0.2, -0.5, 0), caption, font,
                                  Qt::AlignRight | Qt::AlignTop);
    }

private:
    const ReportPage& m_page;
    const ReportBand& m_band;
    bool m_current;
};

bool IsLine(const ReportObject* o)
{
    return dynamic_cast<const LineObject*>(o) != nullptr;
}

} // namespace

DesignerObjectItem::DesignerObjectItem(DesignerScene* scene, ReportObject* object)
    : m_scene(scene), m_object(object)
{
    setFlag(ItemIsSelectable, true);
}

void DesignerObjectItem::setRect(const QRectF& rect)
{
    // prepareGeometryChange must come before m_rect changes so the scene drops the old bounds. The
    // position holds the top-left corner, and the local rect always starts at 0,0.
    prepareGeometryChange();
    setPos(rect.topLeft());
    m_rect = QRectF(QPointF(0, 0), rect.size());
}

QRectF DesignerObjectItem::boundingRect() const
{
    // Zero-width lines still need room to be clicked and drawn.
    return m_rect.adjusted(-0.8, -0.8, 0.8, 0.8);
}

void DesignerObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    DesignerPainter::paintObject(*painter, *m_object, m_rect);
    // Lines skip the outline. Hidden objects get a reddish outline and visible ones a grey one.
    if (!IsLine(m_object)) {
        // A faint outline, so empty and invisible objects can still be found.
        painter->setPen(QPen(m_object->isVisible() ? QColor(170, 170, 170) : QColor(220, 120, 120), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_rect);
    }
}

DesignerScene::DesignerScene(DesignerDocument* document, QObject* parent) : QGraphicsScene(parent), m_doc(document)
{
    // Every document change rebuilds the whole scene.
    connect(m_doc, &DesignerDocument::changed, this, &DesignerScene::rebuild);
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignerScene::onItemSelectionChanged);
    rebuild();
}

DesignerScene::~DesignerScene()
{
    // Taking the items down changes the selection; nobody is to hear of it.
    blockSignals(true);
    // m_rebuilding is also set so that onItemSelectionChanged returns at once if it is reached.
    m_rebuilding = true;
    clear();
}

ReportPage* DesignerScene::page() const
{
    const auto& pages = m_doc->report().pages();
    if (pages.empty())
        return nullptr;
    // The index is clamped, so a stale index points to an existing page. For example, index 5 with
    // three pages shows the third page.
    return pages[std::clamp<size_t>(m_pageIndex, 0, pages.size() - 1)].get();
}

void DesignerScene::setPageIndex(int index)
{
    if (index == m_pageIndex)
        return;
    m_pageIndex = index;
    // The selection and current band belonged to the old page, so they are dropped before the
    // rebuild.
    m_order.clear();
    m_currentBand = nullptr;
    rebuild();
    Q_EMIT selectionOrderChanged();
}

void DesignerScene::setGridSize(double mm)
{
    m_grid = mm;
    rebuild();
}

void DesignerScene::setGridVisible(bool on)
{
    m_showGrid = on;
    rebuild();
}

void DesignerScene::setBackgroundVisible(bool on)
{
    m_showBackground = on;
    // Only the visibility changes and no rebuild is needed, because the pixmap item already
    // exists.
    if (m_backgroundItem)
        m_backgroundItem->setVisible(on);
}

bool DesignerScene::backgroundItemVisible() const
{
    return m_backgroundItem && m_backgroundItem->isVisible();
}

QRectF DesignerScene::objectSceneRect(const ReportObject* object) const
{
    // Page coordinates come from the document, which is the same rect rebuild gives the item.
    return m_doc->pageRect(object);
}

DesignerObjectItem* DesignerScene::itemFor(const ReportObject* object) const
{
    // A linear scan over all scene items; since items are recreated on each rebuild, no
    // object-to-item map is kept.
    for (QGraphicsItem* item : items())
        if (auto* o = dynamic_cast<DesignerObjectItem*>(item); o && o->object() == object)
            return o;
    return nullptr;
}

ReportBand* DesignerScene::currentBand() const
{
    ReportPage* p = page();
    if (!p)
        return nullptr;
    // Fallbacks in order: the chosen band while it is still on this page, then the band of the
    // first selected object, then the first MasterData band, then the first band. The result is
    // null for a page without bands.
    if (m_currentBand && m_doc->pageOf(m_currentBand) == p)
        return m_currentBand;
    if (!m_order.isEmpty())
        if (ReportBand* b = m_doc->report().bandOf(m_order.first()); b && m_doc->pageOf(b) == p)
            return b;
    for (const auto& b : p->bands())
        if (b->kind == BandKind::MasterData)
            return b.get();
    return p->bands().empty() ? nullptr : p->bands().front().get();
}

void DesignerScene::setCurrentBand(ReportBand* band)
{
    // Told even when unchanged: a click on a band's empty paper asks for its properties.
    if (band != m_currentBand) {
        m_currentBand = band;
        // The rebuild moves the highlight to the new band.
        rebuild();
    }
    Q_EMIT bandChosen(band);
}

void DesignerScene::rebuild()
{
    m_rebuilding = true;
    // The wanted selection is copied first, because clear and m_order.clear discard it.
    const QList<ReportObject*> wanted = m_order;
    // clear deletes every item, including the background item, which is why its pointer is reset.
    clear();
    m_backgroundItem = nullptr;
    m_order.clear();
    ReportPage* p = page();
    if (!p) {
        m_rebuilding = false;
        return;
    }
    // A current band that belongs to another page is dropped.
    if (m_currentBand && m_doc->pageOf(m_currentBand) != p)
        m_currentBand = nullptr;
    const QSizeF size = p->pageSize();
    // The scene extends 10 mm beyond the paper on every side.
    setSceneRect(QRectF(-10, -10, size.width() + 20, size.height() + 20));
    addItem(new PageItem(*p, this));

    if (p->hasBackground()) {
        // The cache key is a hash of the embedded data or, without data, the file path. The image
        // is decoded again only when the key changes, so a rebuild for any other reason reuses the
        // pixmap.
        const QByteArray key = p->backgroundData.isEmpty() ? p->backgroundFile.toUtf8()
                                                           : QByteArray::number(qHash(p->backgroundData));
        if (key != m_backgroundKey) {
            m_backgroundKey = key;
            m_backgroundPixmap = QPixmap();
            // Embedded data takes precedence over the file. A missing file leaves a null pixmap,
            // and then no item is added.
            if (!p->backgroundData.isEmpty())
                m_backgroundPixmap.loadFromData(p->backgroundData);
            else if (QFile::exists(p->backgroundFile))
                m_backgroundPixmap.load(p->backgroundFile);
        }
        if (!m_backgroundPixmap.isNull()) {
            auto* item = new QGraphicsPixmapItem(m_backgroundPixmap);
            // Example: a 210 × 297 mm sheet with a 2480 × 3508 px scan is scaled by about 0.085 in
            // both directions.
            item->setTransformationMode(Qt::SmoothTransformation);
            // The scan covers the whole sheet, whatever its resolution.
            item->setTransform(QTransform::fromScale(size.width() / m_backgroundPixmap.width(),
                                                     size.height() / m_backgroundPixmap.height()));
            // Stacking order: page −100, background −90, grid −85, bands −80, and objects from 0
            // upwards.
            item->setZValue(-90);
            item->setVisible(m_showBackground);
            addItem(item);
            m_backgroundItem = item;
        }
    }
    if (m_showGrid)
        addItem(new GridItem(*p, m_grid));
    // This comes after the page check above, so the highlight always falls on a band of this page.
    ReportBand* current = currentBand();
    double z = 0;
    for (const auto& band : p->bands()) {
        addItem(new BandItem(*p, *band, band.get() == current));
        for (const auto& o : band->objects()) {
            auto* item = new DesignerObjectItem(this, o.get());
            item->setRect(m_doc->pageRect(o.get()));
            // Each object is stacked above all earlier ones in band-then-object order, so later
            // objects are drawn and hit on top.
            item->setZValue(z++);
            addItem(item);
        }
    }
    // Only objects that still exist are selected again. The signal fires only when the result
    // differs, for example after a selected object was deleted.
    for (ReportObject* o : wanted)
        if (DesignerObjectItem* item = itemFor(o)) {
            item->setSelected(true);
            m_order.append(o);
        }
    m_rebuilding = false;
    if (m_order != wanted)
        Q_EMIT selectionOrderChanged();
    update();
}

void DesignerScene::selectObjects(const QList<ReportObject*>& objects)
{
    m_rebuilding = true;
    // m_rebuilding is held while selecting, so onItemSelectionChanged does not rewrite m_order
    // from partial states.
    clearSelection();
    m_order.clear();
    for (ReportObject* o : objects)
        if (DesignerObjectItem* item = itemFor(o)) {
            item->setSelected(true);
            m_order.append(o);
        }
    m_rebuilding = false;
    if (!m_order.isEmpty()) {
        // The current band follows the first picked object; the rebuild redraws the highlight and
        // reselects the objects from m_order.
        ReportBand* band = m_doc->report().bandOf(m_order.first());
        if (band != m_currentBand) {
            m_currentBand = band;
            rebuild();
            Q_EMIT bandChosen(band);
        }
    }
    update();
    Q_EMIT selectionOrderChanged();
}

void DesignerScene::onItemSelectionChanged()
{
    if (m_rebuilding)
        return;
    QList<ReportObject*> now;
    for (QGraphicsItem* item : selectedItems())
        if (auto* o = dynamic_cast<DesignerObjectItem*>(item))
            now.append(o->object());
    // Earlier picks keep their place and new ones are appended. With A, B selected, a rubber band
    // that adds C gives A, B, C; deselecting A then gives B, C.
    QList<ReportObject*> order;
    for (ReportObject* o : m_order)
        if (now.contains(o))
            order.append(o);
    for (ReportObject* o : now)
        if (!order.contains(o))
            order.append(o);
    if (order != m_order) {
        m_order = order;
        update();
        Q_EMIT selectionOrderChanged();
    }
}

DesignerObjectItem* DesignerScene::objectItemAt(QPointF scenePos) const
{
    // Topmost first; a thin line is caught within half a millimetre.
    for (QGraphicsItem* item : items(scenePos, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        auto* o = dynamic_cast<DesignerObjectItem*>(item);
        if (!o)
            continue;
        // The test uses the scene bounding rect, which includes the margin boundingRect adds, so a
        // line with zero height is still hit.
        const QRectF r = o->sceneBoundingRect();
        if (r.contains(scenePos))
            return o;
    }
    return nullptr;
}

double DesignerScene::pixelMm() const
{
    if (!views().isEmpty()) {
        // m11 is the view's horizontal scale in pixels per millimetre, so its inverse is one pixel
        // in millimetres. Without a view, 0.25 mm is assumed.
        const double scale = views().first()->transform().m11();
        if (scale > 0)
            return 1.0 / scale;
    }
    return 0.25;
}

ReportBand* DesignerScene::bandEdgeAt(QPointF pos) const
{
    ReportPage* p = page();
    if (!p)
        return nullptr;
    // Three pixels at any zoom; at 4 px per mm this is 0.75 mm on either side of a band's bottom.
    const double reach = 3 * pixelMm();
    const double right = p->pageSize().width() - p->marginRight;
    // Band edges are caught only inside the printable width.
    if (pos.x() < p->marginLeft || pos.x() > right)
        return nullptr;
    // The first band whose bottom edge is within reach wins.
    for (const auto& b : p->bands()) {
        const double bottom = DesignerDocument::bandTop(*p, b.get()) + b->height;
        if (std::abs(pos.y() - bottom) <= reach)
            return b.get();
    }
    return nullptr;
}

QRectF DesignerScene::handleRect(const QRectF& r, Handle handle) const
{
    // The fixed millimetre side applies only when no view is attached.
    double side = HandleMm;
    if (!views().isEmpty()) {
        const double scale = views().first()->transform().m11();
        if (scale > 0)
            side = 7.0 / scale; // about seven pixels whatever the zoom
    }
    QPointF c;
    switch (handle) {
    case Handle::TopLeft: c = r.topLeft(); break;
    case Handle::Top: c = QPointF(r.center().x(), r.top()); break;
    case Handle::TopRight: c = r.topRight(); break;
    case Handle::Right: c = QPointF(r.right(), r.center().y()); break;
    case Handle::BottomRight: c = r.bottomRight(); break;
    case Handle::Bottom: c = QPointF(r.center().x(), r.bottom()); break;
    case Handle::BottomLeft: c = r.bottomLeft(); break;
    case Handle::Left: c = QPointF(r.left(), r.center().y()); break;
    case Handle::None: return {};
    }
    // A square centred on the handle's point.
    return QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
}

DesignerScene::Handle DesignerScene::handleAt(const ReportObject* object, QPointF scenePos) const
{
    const QRectF r = objectSceneRect(object);
    // Handles are tried in enum order from TopLeft to Left, and the first one containing the point
    // wins, which decides the result when a small object's handles overlap.
    for (int h = int(Handle::TopLeft); h <= int(Handle::Left); ++h)
        if (handleRect(r, Handle(h)).contains(scenePos))
            return Handle(h);
    return Handle::None;
}

DesignerSnap DesignerScene::snapFor(const QList<ReportObject*>& moving, const ReportBand* band) const
{
    DesignerSnap snap;
    // A grid of 0 turns grid snapping off; snapping to other objects still uses the tolerance.
    snap.grid = m_snapToGrid ? m_grid : 0;
    snap.tolerance = m_tolerance;
    if (ReportPage* p = page()) {
        // The grid is counted from the band's top-left corner, not from the page's.
        snap.gridOrigin = QPointF(p->marginLeft, DesignerDocument::bandTop(*p, band));
        // The objects being moved are left out so they do not snap to themselves.
        for (const auto& b : p->bands())
            for (const auto& o : b->objects())
                if (!moving.contains(o.get()))
                    snap.others.append(m_doc->pageRect(o.get()));
    }
    return snap;
}

QRectF DesignerScene::resized(const QRectF& start, QPointF d, Handle handle, bool line) const
{
    double l = start.left(), t = start.top(), r = start.right(), b = start.bottom();
    switch (handle) {
    case Handle::TopLeft: l += d.x(); t += d.y(); break;
    case Handle::Top: t += d.y(); break;
    case Handle::TopRight: r += d.x(); t += d.y(); break;
    case Handle::Right: r += d.x(); break;
    case Handle::BottomRight: r += d.x(); b += d.y(); break;
    case Handle::Bottom: b += d.y(); break;
    case Handle::BottomLeft: l += d.x(); b += d.y(); break;
    case Handle::Left: l += d.x(); break;
    case Handle::None: break;
    }
    // The least size is 1 mm for boxes and 0 for lines. When a rect gets too small, the edge that
    // moved is pushed back. Example: left 10 and right 20, dragged Left by +15, gives l = 25,
    // which is reset to 20 − 1 = 19. If neither edge moved, as with Handle::None, the right or
    // bottom edge is extended instead.
    const double least = line ? 0 : 1;
    if (r - l < least) {
        if (l != start.left())
            l = r - least;
        else
            r = l + least;
    }
    if (b - t < least) {
        if (t != start.top())
            t = b - least;
        else
            b = t + least;
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

void DesignerScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Other buttons are passed on.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    ReportPage* p = page();
    if (!p)
        return;
    const QPointF pos = event->scenePos();

    // In insert mode one click places a new object in the band under the pointer, or in the
    // current band when there is none.
    if (m_insertKind) {
        ReportBand* band = DesignerDocument::bandAt(*p, pos.y());
        if (!band)
            band = currentBand();
        if (band) {
            const ObjectKind kind = *m_insertKind;
            auto object = CreateObject(kind);
            const QPointF origin(p->marginLeft, DesignerDocument::bandTop(*p, band));
            DesignerSnap snap = snapFor({}, band);
            // The point is snapped in page coordinates and then made relative to the band's
            // origin.
            const QPointF at(snap.toGrid(pos.x(), false) - origin.x(), snap.toGrid(pos.y(), true) - origin.y());
            const bool line = kind == ObjectKind::Line;
            // Lines start 40 mm long and flat. Boxes start 30 mm wide and as tall as the band,
            // kept between 3 and 6 mm: a 4.5 mm band gives 4.5 and a 20 mm band gives 6.
            const QSizeF size = line ? QSizeF(40, 0) : QSizeF(30, std::min(6.0, std::max(3.0, band->height)));
            // Clamped so the object never starts left of or above its band.
            object->setGeometry(std::max(0.0, at.x()), std::max(0.0, at.y()), size.width(), size.height());
            // Insert mode ends after one object.
            m_insertKind.reset();
            ReportObject* inserted = m_doc->insertObject(
                *band, std::move(object),
                DesignerTexts::action(QStringLiteral("insert")) + DesignerTexts::kindLabel(toWord(kind)));
            // Setting the band here means selectObjects sees no band change and does not rebuild a
            // second time.
            m_currentBand = band;
            selectObjects({inserted});
            Q_EMIT objectInserted(inserted);
        }
        event->accept();
        return;
    }

    // Handles exist only when exactly one object is selected. They are tested before objects, so a
    // handle lying over another object still resizes.
    if (m_order.size() == 1) {
        const Handle h = handleAt(m_order.first(), pos);
        if (h != Handle::None) {
            m_drag = Drag::Resize;
            m_handle = h;
            m_dragStart = pos;
            m_startRects = {objectSceneRect(m_order.first())};
            m_currentRects = m_startRects;
            event->accept();
            return;
        }
    }

    DesignerObjectItem* item = objectItemAt(pos);
    // A band edge is taken only when no object is under the pointer.
    if (ReportBand* band = item ? nullptr : bandEdgeAt(pos)) {
        m_drag = Drag::BandHeight;
        m_dragBand = band;
        m_bandHeight = band->height;
        m_dragStart = pos;
        event->accept();
        return;
    }
    // Ctrl or Shift toggles the clicked object in or out of the selection without starting a drag.
    const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (item) {
        ReportObject* object = item->object();
        if (toggle) {
            QList<ReportObject*> sel = m_order;
            if (sel.contains(object))
                sel.removeAll(object);
            else
                sel.append(object);
            selectObjects(sel);
            event->accept();
            return;
        }
        // Clicking an object that is already part of a multiple selection keeps the whole
        // selection, and the whole selection moves.
        if (!m_order.contains(object))
            selectObjects({object});
        m_drag = Drag::Move;
        m_dragStart = pos;
        m_startRects.clear();
        // The start rects follow m_order, and m_currentRects matches them index by index.
        for (ReportObject* o : m_order)
            m_startRects.append(objectSceneRect(o));
        m_currentRects = m_startRects;
        event->accept();
        return;
    }

    // Empty paper: the band under the pointer becomes current and the view
    // draws a rubber band.
    if (!toggle)
        selectObjects({});
    if (ReportBand* band = DesignerDocument::bandAt(*p, pos.y()))
        setCurrentBand(band);
    // The event is ignored so the view can start its rubber band.
    event->ignore();
}

void DesignerScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Sent on every move, whether or not a drag is running.
    Q_EMIT pointerMoved(event->scenePos());
    if (m_drag == Drag::None) {
        updateCursor(event->scenePos());
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    // The delta is measured from the press, not from the previous move, so each move snaps from
    // the start rects again.
    const QPointF delta = event->scenePos() - m_dragStart;
    m_guideXs.clear();
    m_guideYs.clear();
    if (m_drag == Drag::BandHeight) {
        ReportPage* p = page();
        const double top = p ? DesignerDocument::bandTop(*p, m_dragBand) : 0;
        // The height snaps to the grid, or to 0.1 mm when snapping is off. Example: with a 5 mm
        // grid and the pointer 23 mm below the band's top, round(4.6) × 5 gives 25 mm.
        const double step = m_snapToGrid && m_grid > 0 ? m_grid : 0.1;
        // A band of no height would never fill its page; one step is the least.
        m_bandHeight = std::max(step, std::round((event->scenePos().y() - top) / step) * step);
        m_guideYs = {top + m_bandHeight};
    } else if (m_drag == Drag::Move) {
        ReportObject* first = m_order.value(0);
        ReportBand* band = m_doc->report().bandOf(first);
        const DesignerSnap snap = snapFor(m_order, band);
        const QRectF moved = m_startRects.first().translated(delta);
        // Only the first object is snapped, and its shift is applied to all, so the group keeps
        // its layout.
        const QRectF snapped = snap.snapMove(moved, &m_guideXs, &m_guideYs);
        const QPointF shift = snapped.topLeft() - m_startRects.first().topLeft();
        for (int i = 0; i < m_order.size(); ++i) {
            m_currentRects[i] = m_startRects[i].translated(shift);
            if (DesignerObjectItem* item = itemFor(m_order[i]))
                item->setRect(m_currentRects[i]);
        }
    } else {
        ReportObject* object = m_order.first();
        const DesignerSnap snap = snapFor(m_order, m_doc->report().bandOf(object));
        QRectF r = resized(m_startRects.first(), delta, m_handle, IsLine(object));
        // Snap only the edges the handle moves.
        const bool moveLeft = m_handle == Handle::TopLeft || m_handle == Handle::Left || m_handle == Handle::BottomLeft;
        const bool moveRight = m_handle == Handle::TopRight || m_handle == Handle::Right || m_handle == Handle::BottomRight;
        const bool moveTop = m_handle == Handle::TopLeft || m_handle == Handle::Top || m_handle == Handle::TopRight;
        const bool moveBottom = m_handle == Handle::BottomLeft || m_handle == Handle::Bottom || m_handle == Handle::BottomRight;
        if (moveLeft)
            r.setLeft(snap.snapEdge(r.left(), false, &m_guideXs).value);
        if (moveRight)
            r.setRight(snap.snapEdge(r.right(), false, &m_guideXs).value);
        if (moveTop)
            r.setTop(snap.snapEdge(r.top(), true, &m_guideYs).value);
        if (moveBottom)
            r.setBottom(snap.snapEdge(r.bottom(), true, &m_guideYs).value);
        // This second pass restores the least size after snapping, and normalized keeps the width
        // and height positive.
        r = resized(r, {}, Handle::None, IsLine(object)).normalized();
        m_currentRects = {r};
        if (DesignerObjectItem* item = itemFor(object))
            item->setRect(r);
    }
    update();
    event->accept();
}

void DesignerScene::updateCursor(QPointF pos)
{
    if (views().isEmpty())
        return;
    QWidget* viewport = views().first()->viewport();
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_insertKind) {
        shape = Qt::CrossCursor;
    } else if (m_order.size() == 1 && handleAt(m_order.first(), pos) != Handle::None) {
        // The handle is looked up again to pick the cursor shape.
        switch (handleAt(m_order.first(), pos)) {
        case Handle::TopLeft:
        case Handle::BottomRight: shape = Qt::SizeFDiagCursor; break;
        case Handle::TopRight:
        case Handle::BottomLeft: shape = Qt::SizeBDiagCursor; break;
        case Handle::Top:
        case Handle::Bottom: shape = Qt::SizeVerCursor; break;
        // The default covers Left and Right.
        default: shape = Qt::SizeHorCursor; break;
        }
    } else if (objectItemAt(pos)) {
        shape = Qt::SizeAllCursor;
    } else if (bandEdgeAt(pos)) {
        shape = Qt::SplitVCursor;
    }
    viewport->setCursor(shape);
}

void DesignerScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_drag == Drag::None) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    finishDrag();
    event->accept();
}

void DesignerScene::finishDrag()
{
    // The drag state is cleared before the document call, so anything drawn during the resulting
    // changes uses the document's rects.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    m_guideXs.clear();
    m_guideYs.clear();
    if (drag == Drag::BandHeight) {
        ReportBand* band = m_dragBand;
        m_dragBand = nullptr;
        // A refused height is only repainted away, since the band itself never changed.
        if (!m_doc->setProperty(*band, QStringLiteral("height"), m_bandHeight))
            update();
        return;
    }
    ReportPage* p = page();
    // The sizes differ when the selection changed during the drag; in that case the items are
    // restored from the document.
    if (!p || m_order.size() != m_currentRects.size()) {
        rebuild();
        return;
    }
    QList<DesignerPlacement> placements;
    for (int i = 0; i < m_order.size(); ++i) {
        ReportObject* o = m_order[i];
        ReportBand* band = m_doc->report().bandOf(o);
        const QRectF r = m_currentRects[i];
        // A drag that carries an object into another band moves it there.
        if (drag == Drag::Move)
            if (ReportBand* under = DesignerDocument::bandAt(*p, r.top()))
                band = under;
        // The target band is picked by the moved rect's top edge, and the stored rect is relative
        // to that band's top-left corner.
        const QPointF origin(p->marginLeft, DesignerDocument::bandTop(*p, band));
        placements.append({o, band, r.translated(-origin)});
    }
    // If the placement is refused, the items are still where the drag left them, so rebuild puts
    // them back.
    if (!m_doc->place(placements, DesignerTexts::action(drag == Drag::Move ? QStringLiteral("move")
                                                                           : QStringLiteral("resize"))))
        rebuild();
}

void DesignerScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (DesignerObjectItem* item = objectItemAt(event->scenePos())) {
        // A double-click on an object asks for text editing; anywhere else the event goes to the
        // view.
        Q_EMIT textEditRequested(item->object());
        event->accept();
        return;
    }
    event->ignore();
}

void DesignerScene::nudge(double dx, double dy, bool resize)
{
    if (m_order.isEmpty())
        return;
    QList<DesignerPlacement> placements;
    for (ReportObject* o : m_order) {
        QRectF r = o->rect();
        // Nudging works on the object's own band-relative rect, not on its scene rect. Sizes stay
        // at least 1 mm, or 0 for lines.
        if (resize)
            r.setSize(QSizeF(std::max(IsLine(o) ? 0.0 : 1.0, r.width() + dx),
                             std::max(IsLine(o) ? 0.0 : 1.0, r.height() + dy)));
        else
            r.translate(dx, dy);
        placements.append({o, nullptr, r});
    }
    m_doc->place(placements, DesignerTexts::action(resize ? QStringLiteral("resize") : QStringLiteral("move")));
}

void DesignerScene::keyPressEvent(QKeyEvent* event)
{
    // Alt steps by 0.1 mm; otherwise the step is one grid unit, or 1 mm without a grid. Shift
    // resizes instead of moving.
    const double step = event->modifiers() & Qt::AltModifier ? 0.1 : (m_grid > 0 ? m_grid : 1);
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: nudge(-step, 0, resize); break;
    case Qt::Key_Right: nudge(step, 0, resize); break;
    case Qt::Key_Up: nudge(0, -step, resize); break;
    case Qt::Key_Down: nudge(0, step, resize); break;
    case Qt::Key_Escape:
        // Escape leaves insert mode first; a second Escape clears the selection.
        if (m_insertKind)
            m_insertKind.reset();
        else
            selectObjects({});
        break;
    default: event->ignore(); return;
    }
    event->accept();
}

void DesignerScene::drawForeground(QPainter* painter, const QRectF&)
{
    painter->save();
    const QColor accent(30, 120, 230);
    painter->setPen(QPen(accent, 0));
    // During a move or resize, outlines follow m_currentRects; otherwise they use the document's
    // rects.
    for (ReportObject* o : m_order) {
        const QRectF r = (m_drag == Drag::Move || m_drag == Drag::Resize) && m_order.size() == m_currentRects.size()
                             ? m_currentRects[m_order.indexOf(o)]
                             : objectSceneRect(o);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        // Handles are drawn only for a single selection, matching the test in mousePressEvent.
        if (m_order.size() == 1) {
            painter->setBrush(Qt::white);
            for (int h = int(Handle::TopLeft); h <= int(Handle::Left); ++h)
                painter->drawRect(handleRect(r, Handle(h)));
        }
    }
    if (ReportPage* p = page()) {
        const QSizeF s = p->pageSize();
        // Guides span the whole sheet.
        painter->setPen(QPen(QColor(230, 40, 160), 0, Qt::DashLine));
        for (double x : m_guideXs)
            painter->drawLine(QPointF(x, 0), QPointF(x, s.height()));
        for (double y : m_guideYs)
            painter->drawLine(QPointF(0, y), QPointF(s.width(), y));
    }
    painter->restore();
}

} // namespace qm::report
