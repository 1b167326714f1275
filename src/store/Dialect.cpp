/*
 * Writes the few engine-specific SQL pieces for SQLite or PostgreSQL, as chosen by the engine the
 * dialect was built with. It also converts bound values to the stored date/time text and back.
 */
#include "store/Dialect.h"

namespace qm {

namespace {
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString Dialect::right(const QString& expr, int n) const
{
    if (isPostgres())
        return QStringLiteral("right(%1, %2)").arg(expr).arg(n);
    // A negative start counts from the end in SQLite's substr, so substr('ABCDEF', -2) gives 'EF',
    // as right() does on PostgreSQL.
    return QStringLiteral("substr(%1, -%2)").arg(expr).arg(n);
}

QString Dialect::mid(const QString& expr, int start, int length) const
{
    // Both engines take substr with a 1-based start, so no branch is needed.
    return QStringLiteral("substr(%1, %2, %3)").arg(expr).arg(start).arg(length);
}

QString Dialect::year(const QString& expr) const
{
    if (isPostgres())
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(expr);
    // strftime returns text such as '03'; the cast makes it the integer 3, matching the PostgreSQL
    // branch.
    return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(expr);
}

QString Dialect::month(const QString& expr) const
{
    if (isPostgres())
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(expr);
    return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(expr);
}

QString Dialect::day(const QString& expr) const
{
    if (isPostgres())
        return QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS INTEGER)").arg(expr);
    return QStringLiteral("CAST(strftime('%d', %1) AS INTEGER)").arg(expr);
}

QString Dialect::isDigits(const QString& expr) const
{
    if (isPostgres())
        return QStringLiteral("(CAST(%1 AS text) ~ '^[0-9]+$')").arg(expr);
    // GLOB '*[^0-9]*' matches any text that holds a non-digit; the empty test is needed because ''
    // holds none, yet it is not a number.
    return QStringLiteral("(%1 <> '' AND %1 NOT GLOB '*[^0-9]*')").arg(expr);
}

QString Dialect::length(const QString& expr) const
{
    return QStringLiteral("length(%1)").arg(expr);
}

QVariant Dialect::toDb(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // A null date binds as a null of text type rather than as the text of an invalid date.
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(dateTimeText(value.toDateTime()));
    case QMetaType::QDate:
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(dateTimeText(value.toDate().startOfDay()));
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    default:
        return value;
    }
}

QDateTime Dialect::toDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    // The stored form is tried first, then ISO text with a 'T', then a date alone at midnight;
    // text that matches none gives an invalid QDateTime.
    QDateTime dt = QDateTime::fromString(text, kDateTimeFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDate::fromString(text, Qt::ISODate).startOfDay();
    return dt;
}

QString Dialect::dateTimeText(const QDateTime& value)
{
    return value.toString(kDateTimeFormat);
}

} // namespace qm
