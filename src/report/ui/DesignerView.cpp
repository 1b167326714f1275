#include "report/ui/DesignerView.h"

#include "report/ui/DesignerScene.h"
#include "report/ReportUnits.h"

#include <QWheelEvent>

#include <algorithm>

namespace qm::report {

DesignerView::DesignerView(DesignerScene* scene, QWidget* parent) : QGraphicsView(scene, parent), m_scene(scene)
{
    setObjectName(QStringLiteral("DesignerView"));
    setDragMode(QGraphicsView::RubberBandDrag);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(QColor(200, 204, 210));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setZoom(1.0);
}

void DesignerView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : ScreenDpi;
    const double pxPerMm = m_zoom * dpi / MmPerInch;
    setTransform(QTransform::fromScale(pxPerMm, pxPerMm));
    // Guides catch an edge within about five pixels at any zoom.
    m_scene->setSnapTolerance(5.0 / pxPerMm);
    viewport()->update();
    Q_EMIT zoomChanged(m_zoom);
}

void DesignerView::fitWidth()
{
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : ScreenDpi;
    const double width = m_scene->sceneRect().width();
    if (width > 0)
        setZoom((viewport()->width() - 8) / (width * dpi / MmPerInch));
}

void DesignerView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            zoomIn();
        else if (event->angleDelta().y() < 0)
            zoomOut();
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

} // namespace qm::report
