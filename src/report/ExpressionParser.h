#pragma once

#include "report/Expression.h"

namespace qm::report {

// Recursive-descent parser behind Expression::parse; nullptr with the error
// (message and character position) for malformed text.
std::unique_ptr<ExprNode> ParseExpressionTree(const QString& text, ExpressionError* error);

} // namespace qm::report
