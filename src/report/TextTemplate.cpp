#include "report/TextTemplate.h"

#include "report/ReportValue.h"

namespace qm::report {

namespace {

// The index of the ']' closing the '[' at open, or -1.
int ClosingBracket(const QString& text, int open)
{
    int depth = 0;
    QChar quote;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'[')
            ++depth;
        else if (c == u']' && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace

TextTemplate TextTemplate::parse(const QString& text, ExpressionError* error)
{
    TextTemplate result;
    if (error)
        *error = {};
    int literalStart = 0;
    int i = 0;
    auto flushLiteral = [&](int end) {
        if (end > literalStart)
            result.m_segments.append({text.mid(literalStart, end - literalStart), Expression(), literalStart});
    };
    while (i < text.size()) {
        if (text[i] != u'[') {
            ++i;
            continue;
        }
        const int close = ClosingBracket(text, i);
        if (close < 0) {
            result.m_valid = false;
            if (error)
                *error = {QStringLiteral("缺少“]”"), i};
            return result;
        }
        flushLiteral(i);
        ExpressionError inner;
        Expression expression = Expression::parse(text.mid(i + 1, close - i - 1), &inner);
        if (!expression.isValid()) {
            result.m_valid = false;
            if (error)
                *error = {inner.message, i + 1 + inner.position, inner.beyondLimit};
            return result;
        }
        result.m_segments.append({QString(), expression, i});
        i = close + 1;
        literalStart = i;
    }
    flushLiteral(int(text.size()));
    return result;
}

bool TextTemplate::isConstant() const
{
    for (const Segment& s : m_segments)
        if (s.expression.isValid())
            return false;
    return true;
}

bool TextTemplate::usesTotalPages() const
{
    for (const Segment& s : m_segments)
        if (s.expression.usesTotalPages())
            return true;
    return false;
}

QString TextTemplate::evaluate(const EvalContext& context, const QString& displayFormat) const
{
    QString out;
    for (const Segment& s : m_segments) {
        if (s.expression.isValid())
            out += value::Format(s.expression.evaluate(context), displayFormat);
        else
            out += s.literal;
    }
    return out;
}

} // namespace qm::report
