#include "grid/GridFilter.h"
#include "core/DateDisplay.h"

#include <QDateTime>

namespace qm {

namespace {

QString fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return {};
}

// Text of the column as both engines spell it, folded to lower case.
QString lowerText(const QString& column)
{
    return QStringLiteral("lower(CAST(%1 AS TEXT))").arg(column);
}

std::optional<SqlCondition> textCondition(const GridFilter& f, const QString& col)
{
    const QString lower = lowerText(col);
    const QString like = QStringLiteral(" LIKE lower(?) ESCAPE '\\'");
    const QString v = f.value;
    switch (f.op) {
    case FilterOp::Equal:
        return SqlCondition{lower + QStringLiteral(" = lower(?)"), {v}};
    case FilterOp::NotEqual:
        return SqlCondition{QStringLiteral("(%1 IS NULL OR %2 <> lower(?))").arg(col, lower), {v}};
    case FilterOp::Contains:
        return SqlCondition{lower + like, {QLatin1Char('%') + EscapeLike(v) + QLatin1Char('%')}};
    case FilterOp::NotContains:
        return SqlCondition{QStringLiteral("(%1 IS NULL OR %2 NOT%3)").arg(col, lower, like),
                            {QLatin1Char('%') + EscapeLike(v) + QLatin1Char('%')}};
    case FilterOp::StartsWith:
        return SqlCondition{lower + like, {EscapeLike(v) + QLatin1Char('%')}};
    case FilterOp::Greater:
        return SqlCondition{lower + QStringLiteral(" > lower(?)"), {v}};
    case FilterOp::GreaterOrEqual:
        return SqlCondition{lower + QStringLiteral(" >= lower(?)"), {v}};
    case FilterOp::Less:
        return SqlCondition{lower + QStringLiteral(" < lower(?)"), {v}};
    case FilterOp::LessOrEqual:
        return SqlCondition{lower + QStringLiteral(" <= lower(?)"), {v}};
    case FilterOp::IsEmpty:
        return SqlCondition{QStringLiteral("(%1 IS NULL OR CAST(%1 AS TEXT) = '')").arg(col), {}};
    case FilterOp::IsNotEmpty:
        return SqlCondition{QStringLiteral("(%1 IS NOT NULL AND CAST(%1 AS TEXT) <> '')").arg(col), {}};
    }
    return std::nullopt;
}

const char* comparison(FilterOp op)
{
    switch (op) {
    case FilterOp::Equal:
        return "=";
    case FilterOp::NotEqual:
        return "<>";
    case FilterOp::Greater:
        return ">";
    case FilterOp::GreaterOrEqual:
        return ">=";
    case FilterOp::Less:
        return "<";
    case FilterOp::LessOrEqual:
        return "<=";
    default:
        return nullptr;
    }
}

std::optional<SqlCondition> numberCondition(const GridFilter& f, const QString& col, QString* error)
{
    const char* cmp = comparison(f.op);
    if (!cmp)
        return textCondition(f, col);
    QString typed = f.value.trimmed();
    typed.remove(QLatin1Char(','));
    bool ok = false;
    const double number = typed.toDouble(&ok);
    if (!ok) {
        fail(error, QStringLiteral("“%1”不是有效的数字。").arg(f.value));
        return std::nullopt;
    }
    if (f.op == FilterOp::NotEqual)
        return SqlCondition{QStringLiteral("(%1 IS NULL OR %1 <> ?)").arg(col), {number}};
    return SqlCondition{QStringLiteral("%1 %2 ?").arg(col, QLatin1String(cmp)), {number}};
}

std::optional<SqlCondition> yesNoCondition(const GridFilter& f, const QString& col, QString* error)
{
    if (f.op != FilterOp::Equal && f.op != FilterOp::NotEqual)
        return textCondition(f, col);
    const QString v = f.value.trimmed().toLower();
    static const QStringList yes{QStringLiteral("是"), YesMark(), QStringLiteral("y"), QStringLiteral("yes"),
                                 QStringLiteral("true"), QStringLiteral("-1"), QStringLiteral("1")};
    static const QStringList no{QStringLiteral("否"), QString(), QStringLiteral("n"), QStringLiteral("no"),
                                QStringLiteral("false"), QStringLiteral("0")};
    bool wantYes;
    if (yes.contains(v))
        wantYes = true;
    else if (no.contains(v))
        wantYes = false;
    else {
        fail(error, QStringLiteral("请输入“是”或“否”。"));
        return std::nullopt;
    }
    if (f.op == FilterOp::NotEqual)
        wantYes = !wantYes;
    return SqlCondition{wantYes ? QStringLiteral("COALESCE(%1, 0) <> 0").arg(col)
                                : QStringLiteral("COALESCE(%1, 0) = 0").arg(col),
                        {}};
}

std::optional<SqlCondition> dateCondition(const GridFilter& f, Engine engine, const QString& col, QString* error)
{
    const char* cmp = comparison(f.op);
    if (!cmp)
        return textCondition(f, col);
    const QString typed = f.value.trimmed();
    const QDateTime at = typed.contains(QLatin1Char(' ')) ? DateDisplay::parseDateTime(typed) : QDateTime();
    if (at.isValid()) {
        // Both engines compare the stored text / timestamp with this form.
        const QString text = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return SqlCondition{QStringLiteral("%1 %2 ?").arg(col, QLatin1String(cmp)), {text}};
    }
    const QDate day = DateDisplay::parse(typed);
    if (!day.isValid()) {
        fail(error, QStringLiteral("“%1”不是有效的日期。").arg(f.value));
        return std::nullopt;
    }
    // A bare date means the whole day: compare the date part alone, which
    // also catches rows stamped without a time.
    const QString datePart = engine == Engine::PostgreSQL ? QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(col)
                                                          : QStringLiteral("substr(%1, 1, 10)").arg(col);
    const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
    if (f.op == FilterOp::NotEqual)
        return SqlCondition{QStringLiteral("(%1 IS NULL OR %2 <> ?)").arg(col, datePart), {text}};
    return SqlCondition{QStringLiteral("%1 %2 ?").arg(datePart, QLatin1String(cmp)), {text}};
}

} // namespace

QString FilterOpCaption(FilterOp op)
{
    switch (op) {
    case FilterOp::Equal:
        return QStringLiteral("等于");
    case FilterOp::NotEqual:
        return QStringLiteral("不等于");
    case FilterOp::Contains:
        return QStringLiteral("包含");
    case FilterOp::NotContains:
        return QStringLiteral("不包含");
    case FilterOp::StartsWith:
        return QStringLiteral("开头是");
    case FilterOp::Greater:
        return QStringLiteral("大于");
    case FilterOp::GreaterOrEqual:
        return QStringLiteral("大于等于");
    case FilterOp::Less:
        return QStringLiteral("小于");
    case FilterOp::LessOrEqual:
        return QStringLiteral("小于等于");
    case FilterOp::IsEmpty:
        return QStringLiteral("为空");
    case FilterOp::IsNotEmpty:
        return QStringLiteral("不为空");
    }
    return {};
}

QList<FilterOp> FilterOpsFor(ColumnKind kind)
{
    using F = FilterOp;
    switch (kind) {
    case ColumnKind::YesNo:
        return {F::Equal, F::NotEqual};
    case ColumnKind::Number:
    case ColumnKind::Integer:
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        return {F::Equal, F::NotEqual, F::Greater, F::GreaterOrEqual, F::Less, F::LessOrEqual, F::Contains,
                F::IsEmpty, F::IsNotEmpty};
    default:
        return {F::Contains, F::Equal, F::NotEqual, F::StartsWith, F::NotContains, F::Greater, F::GreaterOrEqual,
                F::Less, F::LessOrEqual, F::IsEmpty, F::IsNotEmpty};
    }
}

bool FilterOpNeedsValue(FilterOp op)
{
    return op != FilterOp::IsEmpty && op != FilterOp::IsNotEmpty;
}

std::optional<SqlCondition> BuildFilterCondition(const GridFilter& filter, ColumnKind kind, Engine engine,
                                                 const QString& columnSql, QString* error)
{
    switch (kind) {
    case ColumnKind::Number:
    case ColumnKind::Integer:
        return numberCondition(filter, columnSql, error);
    case ColumnKind::YesNo:
        return yesNoCondition(filter, columnSql, error);
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        return dateCondition(filter, engine, columnSql, error);
    default:
        return textCondition(filter, columnSql);
    }
}

QString QuoteIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString EscapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace qm
