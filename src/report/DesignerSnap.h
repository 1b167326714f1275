#pragma once

#include <QList>
#include <QRectF>

namespace qm::report {

// Where a dragged edge comes to rest: on an edge or centre of another object
// when one is near (an alignment guide), else on the grid. All values in
// millimetres of one coordinate system.
class DesignerSnap {
public:
    double grid = 1;          // 0 or less: no grid
    QPointF gridOrigin;       // a grid line passes through here (the band's top-left corner)
    double tolerance = 1.5;   // how near an edge must come to catch a guide
    QList<QRectF> others;     // the rectangles guides come from

    struct Result {
        double value = 0;
        bool guide = false;   // caught by a guide (else grid or free)
    };

    // One coordinate of a moving rectangle: `edges` are its candidate values
    // (left, centre, right) and the first is the one that snaps to the grid.
    // Returns the shift to add to all of them.
    double snapShift(const QList<double>& edges, bool vertical, QList<double>* guides) const;
    // A single edge (resizing).
    Result snapEdge(double value, bool vertical, QList<double>* guides) const;

    // Moves the rectangle by its snapped offset; guides found are added.
    QRectF snapMove(const QRectF& moving, QList<double>* guideXs, QList<double>* guideYs) const;

    double toGrid(double value, bool vertical) const;
};

} // namespace qm::report
