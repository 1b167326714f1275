#pragma once

#include <QGraphicsView>

namespace qm::report {

class DesignerScene;

// The page at a zoom: 1.0 shows millimetres at their true size on a screen
// of the nominal resolution. Ctrl+wheel zooms about the pointer.
class DesignerView : public QGraphicsView {
    Q_OBJECT
public:
    explicit DesignerView(DesignerScene* scene, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn() { setZoom(m_zoom * 1.25); }
    void zoomOut() { setZoom(m_zoom / 1.25); }
    // The zoom that shows the whole sheet width.
    void fitWidth();

    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 8.0;

Q_SIGNALS:
    void zoomChanged(double zoom);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    DesignerScene* m_scene;
    double m_zoom = 1.0;
};

} // namespace qm::report
