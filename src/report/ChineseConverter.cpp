#include "report/ChineseConverter.h"

namespace qm::report {

const ChineseConverter& ChineseConverter::unchanged()
{
    static const ChineseConverter converter;
    return converter;
}

} // namespace qm::report
