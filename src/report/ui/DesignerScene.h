#pragma once

#include "report/DesignerDocument.h"
#include "report/DesignerSnap.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPixmap>

#include <optional>

namespace qm::report {

class DesignerObjectItem;

// One page of the template drawn in millimetres (one scene unit is one mm,
// the paper's top-left corner at the origin): the sheet, the scanned form
// behind it, the bands and their objects. The scene turns mouse and key
// gestures into document commands; it never changes the template itself, and
// it redraws from the template whenever the document says it changed.
class DesignerScene : public QGraphicsScene {
    Q_OBJECT
public:
    enum class Handle { None, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

    explicit DesignerScene(DesignerDocument* document, QObject* parent = nullptr);
    ~DesignerScene() override;

    DesignerDocument* document() const { return doc_; }
    int pageIndex() const { return pageIndex_; }
    ReportPage* page() const;
    void setPageIndex(int index);

    // Selected objects in the order the operator picked them (the first is the
    // reference for "same size").
    QList<ReportObject*> selectedObjects() const { return order_; }
    void selectObjects(const QList<ReportObject*>& objects);
    // The band new objects and pasted ones go to: the band last clicked or the
    // band of the selection; else the page's first data band, else its first band.
    ReportBand* currentBand() const;
    void setCurrentBand(ReportBand* band);

    double gridSize() const { return grid_; }
    void setGridSize(double mm);
    bool snapToGrid() const { return snapToGrid_; }
    void setSnapToGrid(bool on) { snapToGrid_ = on; }
    bool gridVisible() const { return showGrid_; }
    void setGridVisible(bool on);
    bool backgroundVisible() const { return showBackground_; }
    void setBackgroundVisible(bool on);
    // Guides catch edges this close, in millimetres (the view keeps it a few pixels).
    void setSnapTolerance(double mm) { tolerance_ = mm; }

    // The next click on the page places a new object of this kind there.
    void setInsertKind(std::optional<ObjectKind> kind) { insertKind_ = kind; }
    std::optional<ObjectKind> insertKind() const { return insertKind_; }

    // Where an object is drawn (page millimetres).
    QRectF objectSceneRect(const ReportObject* object) const;
    DesignerObjectItem* itemFor(const ReportObject* object) const;
    // The resize handle of a selected object under a scene point.
    Handle handleAt(const ReportObject* object, QPointF scenePos) const;
    QRectF handleRect(const QRectF& objectRect, Handle handle) const;
    bool backgroundItemVisible() const;
    QList<double> guideXs() const { return guideXs_; }
    QList<double> guideYs() const { return guideYs_; }

    // Moves or resizes the selection by a step, as the arrow keys do.
    void nudge(double dx, double dy, bool resize);

    void rebuild();

Q_SIGNALS:
    void selectionOrderChanged();
    // A band was made current (by a click on its paper, the tree, a new band).
    void bandChosen(ReportBand* band);
    void objectInserted(ReportObject* object);
    void textEditRequested(ReportObject* object);
    void pointerMoved(QPointF pagePos);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };

    void onItemSelectionChanged();
    DesignerObjectItem* objectItemAt(QPointF scenePos) const;
    // The band whose bottom edge is under the point (dragging it sets the band's height).
    ReportBand* bandEdgeAt(QPointF scenePos) const;
    double pixelMm() const;
    DesignerSnap snapFor(const QList<ReportObject*>& moving, const ReportBand* band) const;
    QRectF resized(const QRectF& start, QPointF delta, Handle handle, bool line) const;
    void finishDrag();
    void updateCursor(QPointF scenePos);

    DesignerDocument* doc_;
    int pageIndex_ = 0;
    QList<ReportObject*> order_;
    ReportBand* currentBand_ = nullptr;
    double grid_ = 1;
    bool snapToGrid_ = true;
    bool showGrid_ = true;
    bool showBackground_ = true;
    double tolerance_ = 1.5;
    std::optional<ObjectKind> insertKind_;
    bool rebuilding_ = false;

    QGraphicsItem* backgroundItem_ = nullptr;
    QByteArray backgroundKey_;
    QPixmap backgroundPixmap_;

    Drag drag_ = Drag::None;
    Handle handle_ = Handle::None;
    QPointF dragStart_;
    QList<QRectF> startRects_; // scene rects of order_ when the drag began
    QList<QRectF> currentRects_;
    ReportBand* dragBand_ = nullptr;
    double bandHeight_ = 0;
    QList<double> guideXs_;
    QList<double> guideYs_;
};

// The drawing of one object; its place is kept by the scene.
class DesignerObjectItem : public QGraphicsItem {
public:
    DesignerObjectItem(DesignerScene* scene, ReportObject* object);
    ReportObject* object() const { return object_; }
    void setRect(const QRectF& rect); // scene millimetres
    QRectF rect() const { return rect_; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    DesignerScene* scene_;
    ReportObject* object_;
    QRectF rect_; // local: (0, 0, w, h)
};

} // namespace qm::report
