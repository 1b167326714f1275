#pragma once

#include "report/ExpressionNode.h"

#include <functional>
#include <memory>

namespace qm::report {

struct ExpressionError {
    QString message;
    int position = -1; // character index in the parsed text; -1: no error
    bool beyondLimit = false; // too long or nested too deep (TemplateLimits), not merely mistyped
};

// An expression of a template, parsed once and evaluated for every row:
//   fields     FSaleXSD.XSReport."Money"  (the dataset name may hold dots)
//   variables  上次欠款, or in brackets [上次欠款] inside a larger expression
//   values     Date Time Now _RM_Page _RM_TotalPages _RM_Line _RM_CopyName
//              (also as DATE(), PAGE(), TOTALPAGES(), LINE(), COPYNAME() …)
//   literals   12, 1.5, 'text' ('' for a quote)
//   operators  + - * / DIV MOD, = <> < <= > >=, AND OR NOT, parentheses
//   functions  IIF(c, a, b), SUM/COUNT/AVG/MIN/MAX(field), FormatFloat(mask, n),
//              FormatDateTime(pattern, d), CurrToBigNum(n), DGBToBig5(text), Trim(s), Str(v)
// Keywords and function names ignore case.
class Expression {
public:
    Expression() = default;
    // An invalid expression (and the error, when asked) for malformed text.
    static Expression parse(const QString& text, ExpressionError* error = nullptr);

    bool isValid() const { return m_root != nullptr; }
    const ExprNode* root() const { return m_root.get(); }
    // Null for an invalid expression.
    QVariant evaluate(const EvalContext& context) const;
    // The tree as a Lisp-like line, e.g. (+ 1 (* 2 3)); for tests and diagnostics.
    QString dump() const;

    // True when some node satisfies the test (e.g. reads the total page count).
    bool any(const std::function<bool(const ExprNode&)>& test) const;
    bool usesTotalPages() const;

private:
    std::shared_ptr<const ExprNode> m_root; // immutable, shared by copies
};

} // namespace qm::report
