/*
 * Evaluates, prints and searches parsed expression trees. Expression::parse hands the text to
 * ParseExpressionTree and keeps the root in a shared, immutable pointer; when parsing fails the
 * root stays null, and the public methods then return null, an empty string or false. Evaluate
 * recurses over the tree and switches on the node kind. Fields, variables, aggregates and built-in
 * values come from the EvalContext. Operators and functions are computed here, and a missing or
 * unconvertible operand usually yields null rather than an error. Dump and Any walk the same tree
 * for tests and for questions such as whether the total page count is needed.
 */
#include "report/Expression.h"

#include "core/MoneyToCapital.h"
#include "core/NumberFormat.h"
#include "report/ChineseConverter.h"
#include "report/ExpressionParser.h"
#include "report/ReportValue.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace qm::report {

namespace {

// True only for a QString-typed variant; a number that was read from text still counts as text
// here.
bool IsText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

QVariant Add(const QVariant& a, const QVariant& b)
{
    // A null operand yields the other operand unchanged, so null + 5 is 5, and two nulls give
    // null.
    if (value::IsNull(a))
        return b;
    if (value::IsNull(b))
        return a;
    bool okA = false, okB = false;
    const double x = value::ToNumber(a, &okA), y = value::ToNumber(b, &okB);
    // A number beside text holding a number adds up; otherwise text joins
    // ('共' + [件数] + '件').
    if (okA && okB && !(IsText(a) && IsText(b)))
        return x + y;
    return value::ToText(a) + value::ToText(b);
}

// Gives null unless both operands convert to numbers, and also on a zero divisor, so nothing here
// produces infinity or NaN.
QVariant Arithmetic(BinaryOp op, const QVariant& a, const QVariant& b)
{
    bool okA = false, okB = false;
    const double x = value::ToNumber(a, &okA), y = value::ToNumber(b, &okB);
    if (!okA || !okB)
        return {};
    switch (op) {
    case BinaryOp::Subtract: return x - y;
    case BinaryOp::Multiply: return x * y;
    case BinaryOp::Divide: return y == 0 ? QVariant() : QVariant(x / y);
    // DIV truncates both operands first: 7.9 div 2.5 becomes 7 / 2 = 3.5, which truncates to 3. A
    // divisor of 0.5 truncates to 0 and gives null.
    case BinaryOp::IntDivide: return std::trunc(y) == 0 ? QVariant() : QVariant(std::trunc(std::trunc(x) / std::trunc(y)));
    // fmod takes the sign of the dividend, so -7 mod 2 gives -1.
    case BinaryOp::Modulo: return std::trunc(y) == 0 ? QVariant() : QVariant(std::fmod(std::trunc(x), std::trunc(y)));
    default: return {};
    }
}

// Declared ahead because the binary and call helpers recurse back into it.
QVariant Evaluate(const ExprNode& node, const EvalContext& ctx);

QVariant EvaluateBinary(const ExprNode& node, const EvalContext& ctx)
{
    const ExprNode& l = *node.children[0];
    const ExprNode& r = *node.children[1];
    switch (node.binaryOp) {
    // These are handled before both operands are evaluated, so C++ short-circuiting skips the
    // right side when the left side decides the result. The result is a plain bool.
    case BinaryOp::And: return value::IsTrue(Evaluate(l, ctx)) && value::IsTrue(Evaluate(r, ctx));
    case BinaryOp::Or: return value::IsTrue(Evaluate(l, ctx)) || value::IsTrue(Evaluate(r, ctx));
    default: break;
    }
    const QVariant a = Evaluate(l, ctx);
    const QVariant b = Evaluate(r, ctx);
    switch (node.binaryOp) {
    case BinaryOp::Add: return Add(a, b);
    // All six comparisons use the sign of value::Compare's three-way result.
    case BinaryOp::Equal: return value::Compare(a, b) == 0;
    case BinaryOp::NotEqual: return value::Compare(a, b) != 0;
    case BinaryOp::Less: return value::Compare(a, b) < 0;
    case BinaryOp::LessEqual: return value::Compare(a, b) <= 0;
    case BinaryOp::Greater: return value::Compare(a, b) > 0;
    case BinaryOp::GreaterEqual: return value::Compare(a, b) >= 0;
    default: return Arithmetic(node.binaryOp, a, b);
    }
}

// Indexes args without checking its size; it relies on the parser having matched each call's
// argument count to the function's arity.
QVariant EvaluateCall(const ExprNode& node, const EvalContext& ctx)
{
    const auto& args = node.children;
    if (node.function == Function::Iif)
        return value::IsTrue(Evaluate(*args[0], ctx)) ? Evaluate(*args[1], ctx) : Evaluate(*args[2], ctx);

    // The first argument is evaluated once for every remaining function. It is the mask or pattern
    // for the two format functions and the value itself for the others.
    const QVariant first = Evaluate(*args[0], ctx);
    switch (node.function) {
    case Function::FormatFloat: {
        const QVariant number = Evaluate(*args[1], ctx);
        bool ok = false;
        const double d = value::ToNumber(number, &ok);
        // A null or non-numeric number gives an empty string, not null, so the field prints blank.
        if (value::IsNull(number) || !ok)
            return QString();
        return qm::FormatNumber(d, value::ToText(first));
    }
    case Function::FormatDateTime: {
        const QVariant when = Evaluate(*args[1], ctx);
        if (value::IsNull(when))
            return QString();
        return value::Format(when, value::ToText(first));
    }
    case Function::CurrToBigNum: {
        bool ok = false;
        const double d = value::ToNumber(first, &ok);
        if (value::IsNull(first) || !ok)
            return QString();
        return qm::MoneyToCapital(d);
    }
    // Goes through the context, so a subclass can supply a real converter.
    case Function::DGBToBig5: return ctx.chineseConverter().toTraditional(value::ToText(first));
    case Function::Trim: return value::ToText(first).trimmed();
    case Function::Str: return value::ToText(first);
    // Listed only so the switch names every enumerator; IIF returned above.
    case Function::Iif: break;
    }
    return {};
}

QVariant EvaluateBuiltin(BuiltinValue builtin, const EvalContext& ctx)
{
    switch (builtin) {
    // Date, Time and Now all read the same ctx.now(), so they agree within one context.
    case BuiltinValue::Date: return ctx.now().date();
    case BuiltinValue::Time: return ctx.now().time();
    case BuiltinValue::Now: return ctx.now();
    case BuiltinValue::Page: return ctx.pageNumber();
    case BuiltinValue::TotalPages: return ctx.totalPages();
    case BuiltinValue::Line: return ctx.lineNumber();
    case BuiltinValue::CopyName: return ctx.copyName();
    }
    return {};
}

QVariant Evaluate(const ExprNode& node, const EvalContext& ctx)
{
    switch (node.kind) {
    case ExprNode::Kind::Literal: return node.literal;
    case ExprNode::Kind::Field: return ctx.field(node.dataset, node.name);
    case ExprNode::Kind::Name: return ctx.variable(node.name);
    case ExprNode::Kind::Builtin: return EvaluateBuiltin(node.builtin, ctx);
    case ExprNode::Kind::Aggregate: return ctx.aggregate(node.aggregate, node.dataset, node.name);
    case ExprNode::Kind::Unary: {
        const QVariant v = Evaluate(*node.children[0], ctx);
        // NOT always gives a bool; negation gives null when the operand isn't numeric.
        if (node.unaryOp == UnaryOp::Not)
            return !value::IsTrue(v);
        bool ok = false;
        const double d = value::ToNumber(v, &ok);
        return ok ? QVariant(-d) : QVariant();
    }
    case ExprNode::Kind::Binary: return EvaluateBinary(node, ctx);
    case ExprNode::Kind::Call: return EvaluateCall(node, ctx);
    }
    return {};
}

// ------------------------------------------------------------------ dump

const char* BinarySymbol(BinaryOp op)
{
    switch (op) {
    case BinaryOp::Add: return "+";
    case BinaryOp::Subtract: return "-";
    case BinaryOp::Multiply: return "*";
    case BinaryOp::Divide: return "/";
    case BinaryOp::IntDivide: return "div";
    case BinaryOp::Modulo: return "mod";
    case BinaryOp::Equal: return "=";
    case BinaryOp::NotEqual: return "<>";
    case BinaryOp::Less: return "<";
    case BinaryOp::LessEqual: return "<=";
    case BinaryOp::Greater: return ">";
    case BinaryOp::GreaterEqual: return ">=";
    case BinaryOp::And: return "and";
    case BinaryOp::Or: return "or";
    }
    return "?";
}

const char* FunctionName(Function f)
{
    switch (f) {
    case Function::Iif: return "iif";
    case Function::FormatFloat: return "formatfloat";
    case Function::FormatDateTime: return "formatdatetime";
    case Function::CurrToBigNum: return "currtobignum";
    case Function::DGBToBig5: return "dgbtobig5";
    case Function::Trim: return "trim";
    case Function::Str: return "str";
    }
    return "?";
}

const char* AggregateName(AggregateKind k)
{
    switch (k) {
    case AggregateKind::Sum: return "sum";
    case AggregateKind::Count: return "count";
    case AggregateKind::Avg: return "avg";
    case AggregateKind::Min: return "min";
    case AggregateKind::Max: return "max";
    }
    return "?";
}

const char* BuiltinName(BuiltinValue b)
{
    switch (b) {
    case BuiltinValue::Date: return "#date";
    case BuiltinValue::Time: return "#time";
    case BuiltinValue::Now: return "#now";
    case BuiltinValue::Page: return "#page";
    case BuiltinValue::TotalPages: return "#totalpages";
    case BuiltinValue::Line: return "#line";
    case BuiltinValue::CopyName: return "#copyname";
    }
    return "?";
}

// Writes prefix form, with each child preceded by one space. For example, 1 + 2 * 3 prints as (+ 1
// (* 2 3)), a negation as (neg x), and an aggregate as (sum ds."f").
QString Dump(const ExprNode& node)
{
    auto children = [&node]() {
        QString out;
        for (const auto& child : node.children)
            out += u' ' + Dump(*child);
        return out;
    };
    switch (node.kind) {
    case ExprNode::Kind::Literal:
        if (node.literal.typeId() == QMetaType::QString)
            return u'\'' + node.literal.toString() + u'\'';
        return value::ToText(node.literal).toLower();
    case ExprNode::Kind::Field: return node.dataset + QStringLiteral(".\"") + node.name + u'"';
    case ExprNode::Kind::Name: return node.name;
    case ExprNode::Kind::Builtin: return QString::fromLatin1(BuiltinName(node.builtin));
    case ExprNode::Kind::Aggregate:
        return QStringLiteral("(%1 %2.\"%3\")").arg(QLatin1String(AggregateName(node.aggregate)), node.dataset, node.name);
    case ExprNode::Kind::Unary:
        return QStringLiteral("(%1%2)").arg(node.unaryOp == UnaryOp::Not ? QStringLiteral("not") : QStringLiteral("neg"), children());
    case ExprNode::Kind::Binary:
        return QStringLiteral("(%1%2)").arg(QLatin1String(BinarySymbol(node.binaryOp)), children());
    case ExprNode::Kind::Call:
        return QStringLiteral("(%1%2)").arg(QLatin1String(FunctionName(node.function)), children());
    }
    return {};
}

// Pre-order walk that stops at the first node for which the test holds.
bool Any(const ExprNode& node, const std::function<bool(const ExprNode&)>& test)
{
    if (test(node))
        return true;
    for (const auto& child : node.children)
        if (Any(*child, test))
            return true;
    return false;
}

} // namespace

Expression Expression::parse(const QString& text, ExpressionError* error)
{
    Expression expression;
    // A null root on failure is what makes isValid() false.
    expression.m_root = ParseExpressionTree(text, error);
    return expression;
}

QVariant Expression::evaluate(const EvalContext& context) const
{
    return m_root ? Evaluate(*m_root, context) : QVariant();
}

QString Expression::dump() const
{
    return m_root ? Dump(*m_root) : QString();
}

bool Expression::any(const std::function<bool(const ExprNode&)>& test) const
{
    return m_root && Any(*m_root, test);
}

bool Expression::usesTotalPages() const
{
    // Matches both spellings, _RM_TotalPages and TOTALPAGES(), because the parser turns each into
    // the same Builtin node.
    return any([](const ExprNode& n) {
        return n.kind == ExprNode::Kind::Builtin && n.builtin == BuiltinValue::TotalPages;
    });
}

} // namespace qm::report
