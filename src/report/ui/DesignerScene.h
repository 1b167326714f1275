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

    DesignerDocument* document() const { return m_doc; }
    int pageIndex() const { return m_pageIndex; }
    ReportPage* page() const;
    void setPageIndex(int index);

    // Selected objects in the order the operator picked them (the first is the
    // reference for "same size").
    QList<ReportObject*> selectedObjects() const { return m_order; }
    void selectObjects(const QList<ReportObject*>& objects);
    // The band new objects and pasted ones go to: the band last clicked or the
    // band of the selection; else the page's first data band, else its first band.
    ReportBand* currentBand() const;
    void setCurrentBand(ReportBand* band);

    double gridSize() const { return m_grid; }
    void setGridSize(double mm);
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on) { m_snapToGrid = on; }
    bool gridVisible() const { return m_showGrid; }
    void setGridVisible(bool on);
    bool backgroundVisible() const { return m_showBackground; }
    void setBackgroundVisible(bool on);
    // Guides catch edges this close, in millimetres (the view keeps it a few pixels).
    void setSnapTolerance(double mm) { m_tolerance = mm; }

    // The next click on the page places a new object of this kind there.
    void setInsertKind(std::optional<ObjectKind> kind) { m_insertKind = kind; }
    std::optional<ObjectKind> insertKind() const { return m_insertKind; }

    // Where an object is drawn (page millimetres).
    QRectF objectSceneRect(const ReportObject* object) const;
    DesignerObjectItem* itemFor(const ReportObject* object) const;
    // The resize handle of a selected object under a scene point.
    Handle handleAt(const ReportObject* object, QPointF scenePos) const;
    QRectF handleRect(const QRectF& objectRect, Handle handle) const;
    bool backgroundItemVisible() const;
    QList<double> guideXs() const { return m_guideXs; }
    QList<double> guideYs() const { return m_guideYs; }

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

    DesignerDocument* m_doc;
    int m_pageIndex = 0;
    QList<ReportObject*> m_order;
    ReportBand* m_currentBand = nullptr;
    double m_grid = 1;
    bool m_snapToGrid = true;
    bool m_showGrid = true;
    bool m_showBackground = true;
    double m_tolerance = 1.5;
    std::optional<ObjectKind> m_insertKind;
    bool m_rebuilding = false;

    QGraphicsItem* m_backgroundItem = nullptr;
    QByteArray m_backgroundKey;
    QPixmap m_backgroundPixmap;

    Drag m_drag = Drag::None;
    Handle m_handle = Handle::None;
    QPointF m_dragStart;
    QList<QRectF> m_startRects; // scene rects of m_order when the drag began
    QList<QRectF> m_currentRects;
    ReportBand* m_dragBand = nullptr;
    double m_bandHeight = 0;
    QList<double> m_guideXs;
    QList<double> m_guideYs;
};

// The drawing of one object; its place is kept by the scene.
class DesignerObjectItem : public QGraphicsItem {
public:
    DesignerObjectItem(DesignerScene* scene, ReportObject* object);
    ReportObject* object() const { return m_object; }
    void setRect(const QRectF& rect); // scene millimetres
    QRectF rect() const { return m_rect; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    DesignerScene* m_scene;
    ReportObject* m_object;
    QRectF m_rect; // local: (0, 0, w, h)
};

} // namespace qm::report
