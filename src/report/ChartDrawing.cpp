/*
 * Keeps one process-wide chart drawer in an atomic function pointer; DrawChart calls it, or
 * returns an empty Drawing item covering the chart's rectangle.
 */
#include "report/ChartDrawing.h"

#include <atomic>

namespace qm::report {

namespace {
std::atomic<ChartDrawer> g_drawer{nullptr};
}

void SetChartDrawer(ChartDrawer drawer)
{
    g_drawer = drawer;
}

PagePrimitive DrawChart(const ChartRequest& request)
{
    if (ChartDrawer drawer = g_drawer.load())
        return drawer(request);
    PagePrimitive item;
    item.kind = PagePrimitive::Kind::Drawing;
    item.rect = request.rectMm;
    return item;
}

} // namespace qm::report
