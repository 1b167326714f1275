/*
 * Works out where a dragged or resized rectangle snaps. Each candidate edge is compared with the
 * left, centre and right (or top, centre and bottom) of every other rectangle, and the closest
 * target within tolerance wins. When no guide is within reach, only the first edge is rounded to
 * the grid.
 */
#include "report/DesignerSnap.h"

#include <cmath>

namespace qm::report {

namespace {

// Gives three targets per rectangle on the chosen axis: both edges and the centre.
QList<double> Targets(const QList<QRectF>& rects, bool vertical)
{
    QList<double> t;
    for (const QRectF& r : rects) {
        if (vertical)
            t << r.top() << r.center().y() << r.bottom();
        else
            t << r.left() << r.center().x() << r.right();
    }
    return t;
}

} // namespace

double DesignerSnap::toGrid(double value, bool vertical) const
{
    if (grid <= 0)
        return value;
    const double origin = vertical ? gridOrigin.y() : gridOrigin.x();
    // Rounds to the nearest grid line counted from the origin. For example, grid 5, origin 2 and
    // value 9.8 give 2 + round(1.56) × 5 = 12.
    return origin + std::round((value - origin) / grid) * grid;
}

double DesignerSnap::snapShift(const QList<double>& edges, bool vertical, QList<double>* guides) const
{
    const QList<double> targets = Targets(others, vertical);
    // Starting best at the tolerance means only targets strictly nearer than it are taken. The
    // 1e-9 margin stops an equally distant later pair from replacing an earlier one, so ties go to
    // the earliest edge and rectangle.
    double best = tolerance;
    double shift = 0;
    double line = 0;
    bool found = false;
    for (double e : edges)
        for (double t : targets)
            if (std::abs(t - e) < best - 1e-9) {
                best = std::abs(t - e);
                shift = t - e;
                line = t;
                found = true;
            }
    if (found) {
        if (guides)
            guides->append(line);
        // A guide takes precedence, and the grid is not consulted.
        return shift;
    }
    // Only the first edge is rounded to the grid, and the others move with it. For example, a left
    // edge at 12.3 with grid 1 shifts everything by -0.3.
    return edges.isEmpty() ? 0 : toGrid(edges.first(), vertical) - edges.first();
}

DesignerSnap::Result DesignerSnap::snapEdge(double value, bool vertical, QList<double>* guides) const
{
    QList<double> found;
    const double shift = snapShift({value}, vertical, &found);
    if (guides)
        guides->append(found);
    // guide is true exactly when a guide line was caught.
    return {value + shift, !found.isEmpty()};
}

QRectF DesignerSnap::snapMove(const QRectF& moving, QList<double>* guideXs, QList<double>* guideYs) const
{
    // Each axis snaps on its own, so one axis can catch a guide while the other falls back to the
    // grid.
    const double dx = snapShift({moving.left(), moving.center().x(), moving.right()}, false, guideXs);
    const double dy = snapShift({moving.top(), moving.center().y(), moving.bottom()}, true, guideYs);
    return moving.translated(dx, dy);
}

} // namespace qm::report
