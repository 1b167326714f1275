#include "report/ReportObject.h"

#include <algorithm>

namespace qm::report {

void ReportObject::setGeometry(double left, double top, double width, double height)
{
    left_ = left;
    top_ = top;
    width_ = std::max(0.0, width);
    height_ = std::max(0.0, height);
}

} // namespace qm::report
