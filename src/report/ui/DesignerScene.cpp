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

constexpr double HandleMm = 1.6; // a handle's side at 100 %

// Paper, printable area and the grid under everything else.
class PageItem : public QGraphicsItem {
public:
    PageItem(const ReportPage& page, const DesignerScene* scene) : page_(page), scene_(scene) { setZValue(-100); }
    QRectF boundingRect() const override
    {
        const QSizeF s = page_.pageSize();
        return QRectF(QPointF(0, 0), s).adjusted(-1, -1, 3, 3);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF paper(QPointF(0, 0), page_.pageSize());
        p->fillRect(paper.translated(1.5, 1.5), QColor(0, 0, 0, 60));
        p->fillRect(paper, Qt::white);
        p->setPen(QPen(QColor(160, 160, 160), 0));
        p->drawRect(paper);
    }

private:
    const ReportPage& page_;
    const DesignerScene* scene_;
};

class GridItem : public QGraphicsItem {
public:
    GridItem(const ReportPage& page, double grid) : page_(page), grid_(grid) { setZValue(-85); }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), page_.pageSize()); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        const QSizeF s = page_.pageSize();
        const QRectF area(page_.marginLeft, page_.marginTop, s.width() - page_.marginLeft - page_.marginRight,
                          s.height() - page_.marginTop - page_.marginBottom);
        // Every grid step would be a grey wash when zoomed out: draw every
        // fifth line then, and every tenth darker.
        const double pxPerMm = option->levelOfDetailFromTransform(p->worldTransform());
        double step = grid_ > 0 ? grid_ : 1;
        while (step * pxPerMm < 6)
            step *= 5;
        p->setPen(QPen(QColor(225, 232, 242), 0));
        for (double x = area.left(); x <= area.right() + 1e-6; x += step)
            p->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        for (double y = area.top(); y <= area.bottom() + 1e-6; y += step)
            p->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p->setPen(QPen(QColor(190, 200, 220), 0));
        p->drawRect(area);
    }

private:
    const ReportPage& page_;
    double grid_;
};

class BandItem : public QGraphicsItem {
public:
    BandItem(const ReportPage& page, const ReportBand& band, bool current)
        : page_(page), band_(band), current_(current)
    {
        setZValue(-80);
    }
    QRectF rect() const
    {
        const double width = page_.pageSize().width() - page_.marginLeft - page_.marginRight;
        return QRectF(page_.marginLeft, DesignerDocument::bandTop(page_, &band_), width, band_.height);
    }
    QRectF boundingRect() const override { return rect().adjusted(-0.5, -0.5, 0.5, 0.5); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF r = rect();
        if (current_)
            p->fillRect(r, QColor(255, 245, 200, 70));
        p->setPen(QPen(QColor(110, 140, 200), 0, Qt::DashLine));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        QString caption = DesignerTexts::bandLabel(toWord(band_.kind)) + QStringLiteral("：") + band_.name;
        if (!band_.dataset.isEmpty())
            caption += QStringLiteral(" [") + band_.dataset + QLatin1Char(']');
        QFont font(DesignerPainter::defaultFontFamily());
        font.setPointSizeF(6.5);
        p->setPen(QColor(110, 140, 200));
        DesignerPainter::drawText(*p, r.adjusted(0.5, 0.2, -0.5, 0), caption, font,
                                  Qt::AlignRight | Qt::AlignTop);
    }

private:
    const ReportPage& page_;
    const ReportBand& band_;
    bool current_;
};

bool IsLine(const ReportObject* o)
{
    return dynamic_cast<const LineObject*>(o) != nullptr;
}

} // namespace

DesignerObjectItem::DesignerObjectItem(DesignerScene* scene, ReportObject* object)
    : scene_(scene), object_(object)
{
    setFlag(ItemIsSelectable, true);
}

void DesignerObjectItem::setRect(const QRectF& rect)
{
    prepareGeometryChange();
    setPos(rect.topLeft());
    rect_ = QRectF(QPointF(0, 0), rect.size());
}

QRectF DesignerObjectItem::boundingRect() const
{
    // Zero-width lines still need room to be clicked and drawn.
    return rect_.adjusted(-0.8, -0.8, 0.8, 0.8);
}

void DesignerObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    DesignerPainter::paintObject(*painter, *object_, rect_);
    if (!IsLine(object_)) {
        // A faint outline, so empty and invisible objects can still be found.
        painter->setPen(QPen(object_->isVisible() ? QColor(170, 170, 170) : QColor(220, 120, 120), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect_);
    }
}

DesignerScene::DesignerScene(DesignerDocument* document, QObject* parent) : QGraphicsScene(parent), doc_(document)
{
    connect(doc_, &DesignerDocument::changed, this, &DesignerScene::rebuild);
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignerScene::onItemSelectionChanged);
    rebuild();
}

DesignerScene::~DesignerScene()
{
    // Taking the items down changes the selection; nobody is to hear of it.
    blockSignals(true);
    rebuilding_ = true;
    clear();
}

ReportPage* DesignerScene::page() const
{
    const auto& pages = doc_->report().pages();
    if (pages.empty())
        return nullptr;
    return pages[std::clamp<size_t>(pageIndex_, 0, pages.size() - 1)].get();
}

void DesignerScene::setPageIndex(int index)
{
    if (index == pageIndex_)
        return;
    pageIndex_ = index;
    order_.clear();
    currentBand_ = nullptr;
    rebuild();
    Q_EMIT selectionOrderChanged();
}

void DesignerScene::setGridSize(double mm)
{
    grid_ = mm;
    rebuild();
}

void DesignerScene::setGridVisible(bool on)
{
    showGrid_ = on;
    rebuild();
}

void DesignerScene::setBackgroundVisible(bool on)
{
    showBackground_ = on;
    if (backgroundItem_)
        backgroundItem_->setVisible(on);
}

bool DesignerScene::backgroundItemVisible() const
{
    return backgroundItem_ && backgroundItem_->isVisible();
}

QRectF DesignerScene::objectSceneRect(const ReportObject* object) const
{
    return doc_->pageRect(object);
}

DesignerObjectItem* DesignerScene::itemFor(const ReportObject* object) const
{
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
    if (currentBand_ && doc_->pageOf(currentBand_) == p)
        return currentBand_;
    if (!order_.isEmpty())
        if (ReportBand* b = doc_->report().bandOf(order_.first()); b && doc_->pageOf(b) == p)
            return b;
    for (const auto& b : p->bands())
        if (b->kind == BandKind::MasterData)
            return b.get();
    return p->bands().empty() ? nullptr : p->bands().front().get();
}

void DesignerScene::setCurrentBand(ReportBand* band)
{
    // Told even when unchanged: a click on a band's empty paper asks for its properties.
    if (band != currentBand_) {
        currentBand_ = band;
        rebuild();
    }
    Q_EMIT bandChosen(band);
}

void DesignerScene::rebuild()
{
    rebuilding_ = true;
    const QList<ReportObject*> wanted = order_;
    clear();
    backgroundItem_ = nullptr;
    order_.clear();
    ReportPage* p = page();
    if (!p) {
        rebuilding_ = false;
        return;
    }
    if (currentBand_ && doc_->pageOf(currentBand_) != p)
        currentBand_ = nullptr;
    const QSizeF size = p->pageSize();
    setSceneRect(QRectF(-10, -10, size.width() + 20, size.height() + 20));
    addItem(new PageItem(*p, this));

    if (p->hasBackground()) {
        const QByteArray key = p->backgroundData.isEmpty() ? p->backgroundFile.toUtf8()
                                                           : QByteArray::number(qHash(p->backgroundData));
        if (key != backgroundKey_) {
            backgroundKey_ = key;
            backgroundPixmap_ = QPixmap();
            if (!p->backgroundData.isEmpty())
                backgroundPixmap_.loadFromData(p->backgroundData);
            else if (QFile::exists(p->backgroundFile))
                backgroundPixmap_.load(p->backgroundFile);
        }
        if (!backgroundPixmap_.isNull()) {
            auto* item = new QGraphicsPixmapItem(backgroundPixmap_);
            item->setTransformationMode(Qt::SmoothTransformation);
            // The scan covers the whole sheet, whatever its resolution.
            item->setTransform(QTransform::fromScale(size.width() / backgroundPixmap_.width(),
                                                     size.height() / backgroundPixmap_.height()));
            item->setZValue(-90);
            item->setVisible(showBackground_);
            addItem(item);
            backgroundItem_ = item;
        }
    }
    if (showGrid_)
        addItem(new GridItem(*p, grid_));
    ReportBand* current = currentBand();
    double z = 0;
    for (const auto& band : p->bands()) {
        addItem(new BandItem(*p, *band, band.get() == current));
        for (const auto& o : band->objects()) {
            auto* item = new DesignerObjectItem(this, o.get());
            item->setRect(doc_->pageRect(o.get()));
            item->setZValue(z++);
            addItem(item);
        }
    }
    for (ReportObject* o : wanted)
        if (DesignerObjectItem* item = itemFor(o)) {
            item->setSelected(true);
            order_.append(o);
        }
    rebuilding_ = false;
    if (order_ != wanted)
        Q_EMIT selectionOrderChanged();
    update();
}

void DesignerScene::selectObjects(const QList<ReportObject*>& objects)
{
    rebuilding_ = true;
    clearSelection();
    order_.clear();
    for (ReportObject* o : objects)
        if (DesignerObjectItem* item = itemFor(o)) {
            item->setSelected(true);
            order_.append(o);
        }
    rebuilding_ = false;
    if (!order_.isEmpty()) {
        ReportBand* band = doc_->report().bandOf(order_.first());
        if (band != currentBand_) {
            currentBand_ = band;
            rebuild();
            Q_EMIT bandChosen(band);
        }
    }
    update();
    Q_EMIT selectionOrderChanged();
}

void DesignerScene::onItemSelectionChanged()
{
    if (rebuilding_)
        return;
    QList<ReportObject*> now;
    for (QGraphicsItem* item : selectedItems())
        if (auto* o = dynamic_cast<DesignerObjectItem*>(item))
            now.append(o->object());
    QList<ReportObject*> order;
    for (ReportObject* o : order_)
        if (now.contains(o))
            order.append(o);
    for (ReportObject* o : now)
        if (!order.contains(o))
            order.append(o);
    if (order != order_) {
        order_ = order;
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
        const QRectF r = o->sceneBoundingRect();
        if (r.contains(scenePos))
            return o;
    }
    return nullptr;
}

double DesignerScene::pixelMm() const
{
    if (!views().isEmpty()) {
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
    const double reach = 3 * pixelMm();
    const double right = p->pageSize().width() - p->marginRight;
    if (pos.x() < p->marginLeft || pos.x() > right)
        return nullptr;
    for (const auto& b : p->bands()) {
        const double bottom = DesignerDocument::bandTop(*p, b.get()) + b->height;
        if (std::abs(pos.y() - bottom) <= reach)
            return b.get();
    }
    return nullptr;
}

QRectF DesignerScene::handleRect(const QRectF& r, Handle handle) const
{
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
    return QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
}

DesignerScene::Handle DesignerScene::handleAt(const ReportObject* object, QPointF scenePos) const
{
    const QRectF r = objectSceneRect(object);
    for (int h = int(Handle::TopLeft); h <= int(Handle::Left); ++h)
        if (handleRect(r, Handle(h)).contains(scenePos))
            return Handle(h);
    return Handle::None;
}

DesignerSnap DesignerScene::snapFor(const QList<ReportObject*>& moving, const ReportBand* band) const
{
    DesignerSnap snap;
    snap.grid = snapToGrid_ ? grid_ : 0;
    snap.tolerance = tolerance_;
    if (ReportPage* p = page()) {
        snap.gridOrigin = QPointF(p->marginLeft, DesignerDocument::bandTop(*p, band));
        for (const auto& b : p->bands())
            for (const auto& o : b->objects())
                if (!moving.contains(o.get()))
                    snap.others.append(doc_->pageRect(o.get()));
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
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    ReportPage* p = page();
    if (!p)
        return;
    const QPointF pos = event->scenePos();

    if (insertKind_) {
        ReportBand* band = DesignerDocument::bandAt(*p, pos.y());
        if (!band)
            band = currentBand();
        if (band) {
            const ObjectKind kind = *insertKind_;
            auto object = CreateObject(kind);
            const QPointF origin(p->marginLeft, DesignerDocument::bandTop(*p, band));
            DesignerSnap snap = snapFor({}, band);
            const QPointF at(snap.toGrid(pos.x(), false) - origin.x(), snap.toGrid(pos.y(), true) - origin.y());
            const bool line = kind == ObjectKind::Line;
            const QSizeF size = line ? QSizeF(40, 0) : QSizeF(30, std::min(6.0, std::max(3.0, band->height)));
            object->setGeometry(std::max(0.0, at.x()), std::max(0.0, at.y()), size.width(), size.height());
            insertKind_.reset();
            ReportObject* inserted = doc_->insertObject(
                *band, std::move(object),
                DesignerTexts::action(QStringLiteral("insert")) + DesignerTexts::kindLabel(toWord(kind)));
            currentBand_ = band;
            selectObjects({inserted});
            Q_EMIT objectInserted(inserted);
        }
        event->accept();
        return;
    }

    if (order_.size() == 1) {
        const Handle h = handleAt(order_.first(), pos);
        if (h != Handle::None) {
            drag_ = Drag::Resize;
            handle_ = h;
            dragStart_ = pos;
            startRects_ = {objectSceneRect(order_.first())};
            currentRects_ = startRects_;
            event->accept();
            return;
        }
    }

    DesignerObjectItem* item = objectItemAt(pos);
    if (ReportBand* band = item ? nullptr : bandEdgeAt(pos)) {
        drag_ = Drag::BandHeight;
        dragBand_ = band;
        bandHeight_ = band->height;
        dragStart_ = pos;
        event->accept();
        return;
    }
    const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (item) {
        ReportObject* object = item->object();
        if (toggle) {
            QList<ReportObject*> sel = order_;
            if (sel.contains(object))
                sel.removeAll(object);
            else
                sel.append(object);
            selectObjects(sel);
            event->accept();
            return;
        }
        if (!order_.contains(object))
            selectObjects({object});
        drag_ = Drag::Move;
        dragStart_ = pos;
        startRects_.clear();
        for (ReportObject* o : order_)
            startRects_.append(objectSceneRect(o));
        currentRects_ = startRects_;
        event->accept();
        return;
    }

    // Empty paper: the band under the pointer becomes current and the view
    // draws a rubber band.
    if (!toggle)
        selectObjects({});
    if (ReportBand* band = DesignerDocument::bandAt(*p, pos.y()))
        setCurrentBand(band);
    event->ignore();
}

void DesignerScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    Q_EMIT pointerMoved(event->scenePos());
    if (drag_ == Drag::None) {
        updateCursor(event->scenePos());
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->scenePos() - dragStart_;
    guideXs_.clear();
    guideYs_.clear();
    if (drag_ == Drag::BandHeight) {
        ReportPage* p = page();
        const double top = p ? DesignerDocument::bandTop(*p, dragBand_) : 0;
        const double step = snapToGrid_ && grid_ > 0 ? grid_ : 0.1;
        // A band of no height would never fill its page; one step is the least.
        bandHeight_ = std::max(step, std::round((event->scenePos().y() - top) / step) * step);
        guideYs_ = {top + bandHeight_};
    } else if (drag_ == Drag::Move) {
        ReportObject* first = order_.value(0);
        ReportBand* band = doc_->report().bandOf(first);
        const DesignerSnap snap = snapFor(order_, band);
        const QRectF moved = startRects_.first().translated(delta);
        const QRectF snapped = snap.snapMove(moved, &guideXs_, &guideYs_);
        const QPointF shift = snapped.topLeft() - startRects_.first().topLeft();
        for (int i = 0; i < order_.size(); ++i) {
            currentRects_[i] = startRects_[i].translated(shift);
            if (DesignerObjectItem* item = itemFor(order_[i]))
                item->setRect(currentRects_[i]);
        }
    } else {
        ReportObject* object = order_.first();
        const DesignerSnap snap = snapFor(order_, doc_->report().bandOf(object));
        QRectF r = resized(startRects_.first(), delta, handle_, IsLine(object));
        // Snap only the edges the handle moves.
        const bool moveLeft = handle_ == Handle::TopLeft || handle_ == Handle::Left || handle_ == Handle::BottomLeft;
        const bool moveRight = handle_ == Handle::TopRight || handle_ == Handle::Right || handle_ == Handle::BottomRight;
        const bool moveTop = handle_ == Handle::TopLeft || handle_ == Handle::Top || handle_ == Handle::TopRight;
        const bool moveBottom = handle_ == Handle::BottomLeft || handle_ == Handle::Bottom || handle_ == Handle::BottomRight;
        if (moveLeft)
            r.setLeft(snap.snapEdge(r.left(), false, &guideXs_).value);
        if (moveRight)
            r.setRight(snap.snapEdge(r.right(), false, &guideXs_).value);
        if (moveTop)
            r.setTop(snap.snapEdge(r.top(), true, &guideYs_).value);
        if (moveBottom)
            r.setBottom(snap.snapEdge(r.bottom(), true, &guideYs_).value);
        r = resized(r, {}, Handle::None, IsLine(object)).normalized();
        currentRects_ = {r};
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
    if (insertKind_) {
        shape = Qt::CrossCursor;
    } else if (order_.size() == 1 && handleAt(order_.first(), pos) != Handle::None) {
        switch (handleAt(order_.first(), pos)) {
        case Handle::TopLeft:
        case Handle::BottomRight: shape = Qt::SizeFDiagCursor; break;
        case Handle::TopRight:
        case Handle::BottomLeft: shape = Qt::SizeBDiagCursor; break;
        case Handle::Top:
        case Handle::Bottom: shape = Qt::SizeVerCursor; break;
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
    if (drag_ == Drag::None) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    finishDrag();
    event->accept();
}

void DesignerScene::finishDrag()
{
    const Drag drag = drag_;
    drag_ = Drag::None;
    guideXs_.clear();
    guideYs_.clear();
    if (drag == Drag::BandHeight) {
        ReportBand* band = dragBand_;
        dragBand_ = nullptr;
        if (!doc_->setProperty(*band, QStringLiteral("height"), bandHeight_))
            update();
        return;
    }
    ReportPage* p = page();
    if (!p || order_.size() != currentRects_.size()) {
        rebuild();
        return;
    }
    QList<DesignerPlacement> placements;
    for (int i = 0; i < order_.size(); ++i) {
        ReportObject* o = order_[i];
        ReportBand* band = doc_->report().bandOf(o);
        const QRectF r = currentRects_[i];
        // A drag that carries an object into another band moves it there.
        if (drag == Drag::Move)
            if (ReportBand* under = DesignerDocument::bandAt(*p, r.top()))
                band = under;
        const QPointF origin(p->marginLeft, DesignerDocument::bandTop(*p, band));
        placements.append({o, band, r.translated(-origin)});
    }
    if (!doc_->place(placements, DesignerTexts::action(drag == Drag::Move ? QStringLiteral("move")
                                                                           : QStringLiteral("resize"))))
        rebuild();
}

void DesignerScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (DesignerObjectItem* item = objectItemAt(event->scenePos())) {
        Q_EMIT textEditRequested(item->object());
        event->accept();
        return;
    }
    event->ignore();
}

void DesignerScene::nudge(double dx, double dy, bool resize)
{
    if (order_.isEmpty())
        return;
    QList<DesignerPlacement> placements;
    for (ReportObject* o : order_) {
        QRectF r = o->rect();
        if (resize)
            r.setSize(QSizeF(std::max(IsLine(o) ? 0.0 : 1.0, r.width() + dx),
                             std::max(IsLine(o) ? 0.0 : 1.0, r.height() + dy)));
        else
            r.translate(dx, dy);
        placements.append({o, nullptr, r});
    }
    doc_->place(placements, DesignerTexts::action(resize ? QStringLiteral("resize") : QStringLiteral("move")));
}

void DesignerScene::keyPressEvent(QKeyEvent* event)
{
    const double step = event->modifiers() & Qt::AltModifier ? 0.1 : (grid_ > 0 ? grid_ : 1);
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: nudge(-step, 0, resize); break;
    case Qt::Key_Right: nudge(step, 0, resize); break;
    case Qt::Key_Up: nudge(0, -step, resize); break;
    case Qt::Key_Down: nudge(0, step, resize); break;
    case Qt::Key_Escape:
        if (insertKind_)
            insertKind_.reset();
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
    for (ReportObject* o : order_) {
        const QRectF r = (drag_ == Drag::Move || drag_ == Drag::Resize) && order_.size() == currentRects_.size()
                             ? currentRects_[order_.indexOf(o)]
                             : objectSceneRect(o);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        if (order_.size() == 1) {
            painter->setBrush(Qt::white);
            for (int h = int(Handle::TopLeft); h <= int(Handle::Left); ++h)
                painter->drawRect(handleRect(r, Handle(h)));
        }
    }
    if (ReportPage* p = page()) {
        const QSizeF s = p->pageSize();
        painter->setPen(QPen(QColor(230, 40, 160), 0, Qt::DashLine));
        for (double x : guideXs_)
            painter->drawLine(QPointF(x, 0), QPointF(x, s.height()));
        for (double y : guideYs_)
            painter->drawLine(QPointF(0, y), QPointF(s.width(), y));
    }
    painter->restore();
}

} // namespace qm::report
