#include "report/ReportObject.h"

#include <algorithm>

namespace qm::report {

void ReportObject::setGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = std::max(0.0, width);
    m_height = std::max(0.0, height);
}

} // namespace qm::report
