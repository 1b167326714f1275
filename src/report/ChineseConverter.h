#pragma once

#include <QString>

namespace qm::report {

// Simplified → traditional characters for templates printed in traditional
// script (DGBToBig5). The base class leaves text as it is; a dictionary-backed
// converter derives from it, so expressions never depend on the library.
class ChineseConverter {
public:
    virtual ~ChineseConverter() = default;
    virtual QString toTraditional(const QString& simplified) const { return simplified; }

    static const ChineseConverter& unchanged();
};

} // namespace qm::report
