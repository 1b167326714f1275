#include "report/ui/DesignerView.h"

#include "report/ui/DesignerScene.h"
#include "report/ReportUnits.h"

#include <QWheelEvent>

#include <algorithm>

namespace qm::report {

DesignerView::DesignerView(DesignerScene* scene, QWidget* parent) : QGraphicsView(scene, parent), scene_(scene)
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
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : ScreenDpi;
    const double pxPerMm = zoom_ * dpi / MmPerInch;
    setTransform(QTransform::fromScale(pxPerMm, pxPerMm));
    // Guides catch an edge within about five pixels at any zoom.
    scene_->setSnapTolerance(5.0 / pxPerMm);
    viewport()->update();
    Q_EMIT zoomChanged(zoom_);
}

void DesignerView::fitWidth()
{
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : ScreenDpi;
    const double width = scene_->sceneRect().width();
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
