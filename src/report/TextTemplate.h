#pragma once

#include "report/Expression.h"

#include <QList>

namespace qm::report {

// The text of a text object: literal text with [expressions] in it, such as
// "合计：[SUM([FSaleXSD.XSReport."Money"])] 元". Brackets nest inside an
// expression ([DGBToBig5([公司名称])]); quotes may hold brackets.
class TextTemplate {
public:
    struct Segment {
        QString literal;       // when expression is not valid
        Expression expression; // valid for an [expression] segment
        int position = 0;      // of the segment in the text (its '[' for expressions)
    };

    TextTemplate() = default;
    // A template whose error is set (position in the whole text) when a
    // bracket is not closed or an expression is malformed.
    static TextTemplate parse(const QString& text, ExpressionError* error = nullptr);

    bool isValid() const { return m_valid; }
    const QList<Segment>& segments() const { return m_segments; }
    // No expressions: the text prints as it is.
    bool isConstant() const;
    bool usesTotalPages() const;

    // Literals as they are, each expression's value in the display format
    // (a null value prints nothing).
    QString evaluate(const EvalContext& context, const QString& displayFormat = {}) const;

private:
    QList<Segment> m_segments;
    bool m_valid = true;
};

} // namespace qm::report
