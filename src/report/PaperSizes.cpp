#include "report/PaperSizes.h"

#include <cmath>

namespace qm::report {

const QList<PaperSize>& StandardPaperSizes()
{
    static const QList<PaperSize> sizes = {
        {QStringLiteral("二等分（241×139.7）"), 241, 139.7},
        {QStringLiteral("三等分（241×93.1）"), 241, 93.13},
        {QStringLiteral("A4（210×297）"), 210, 297},
        {QStringLiteral("A5（148×210）"), 148, 210},
    };
    return sizes;
}

int FindPaperSize(double width, double height)
{
    const QList<PaperSize>& sizes = StandardPaperSizes();
    for (int i = 0; i < sizes.size(); ++i)
        if (std::abs(sizes[i].width - width) < 0.05 && std::abs(sizes[i].height - height) < 0.05)
            return i;
    return -1;
}

} // namespace qm::report
