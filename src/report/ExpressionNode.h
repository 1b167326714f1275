#pragma once

#include "report/EvalContext.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace qm::report {

enum class UnaryOp { Negate, Not };
enum class BinaryOp { Add, Subtract, Multiply, Divide, IntDivide, Modulo, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, And, Or };

// Functions other than aggregates; a call's arguments are its children.
enum class Function { Iif, FormatFloat, FormatDateTime, CurrToBigNum, DGBToBig5, Trim, Str };

// A node of a parsed expression. Fill and the designer may walk the tree
// (which datasets a template reads, whether it needs the page count).
struct ExprNode {
    enum class Kind { Literal, Field, Name, Builtin, Unary, Binary, Call, Aggregate };

    Kind kind = Kind::Literal;
    int position = 0;  // of the node's first character in the parsed text
    QVariant literal;  // Literal
    QString dataset;   // Field, Aggregate: "FSaleXSD.XSReport"
    QString name;      // Field, Aggregate: the field; Name: the variable
    BuiltinValue builtin = BuiltinValue::Date;
    UnaryOp unaryOp = UnaryOp::Negate;
    BinaryOp binaryOp = BinaryOp::Add;
    Function function = Function::Iif;
    AggregateKind aggregate = AggregateKind::Sum;
    std::vector<std::unique_ptr<ExprNode>> children;
};

} // namespace qm::report
