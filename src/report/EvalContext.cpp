/*
 * Every context's default converter is whatever ChineseConverter::unchanged() returns.
 */
#include "report/EvalContext.h"

#include "report/ChineseConverter.h"

namespace qm::report {

const ChineseConverter& EvalContext::chineseConverter() const
{
    return ChineseConverter::unchanged();
}

} // namespace qm::report
