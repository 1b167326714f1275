#include "grid/GridColumn.h"
#include "core/DateDisplay.h"

#include "core/NumberFormat.h"

#include <QDateTime>

namespace qm {

namespace {

QDateTime dateTimeOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    default:
        break;
    }
    // SQLite keeps dates as text; some rows carry a bare date.
    const QString text = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
    return dt;
}

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

ColumnKind KindOfType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnKind::Number;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ColumnKind::Integer;
    case QMetaType::QDate:
        return ColumnKind::Date;
    case QMetaType::QDateTime:
        return ColumnKind::DateTime;
    case QMetaType::UnknownType:
        return ColumnKind::Auto;
    default:
        return ColumnKind::Text;
    }
}

Qt::Alignment DefaultAlignment(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Number:
    case ColumnKind::Integer:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnKind::YesNo:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString FormatCellValue(const QVariant& value, ColumnKind kind, const QString& mask)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case ColumnKind::YesNo:
        return value.toInt() != 0 ? YesMark() : QString();
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        const QDateTime dt = dateTimeOf(value);
        if (!dt.isValid())
            return value.toString();
        return kind == ColumnKind::Date ? DateDisplay::date(dt.date()) : DateDisplay::dateTime(dt);
    }
    case ColumnKind::Number:
    case ColumnKind::Integer: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        if (mask.isEmpty() && kind == ColumnKind::Integer)
            return QString::number(value.toLongLong());
        return FormatNumber(number, mask);
    }
    case ColumnKind::Text:
        return value.toString();
    case ColumnKind::Auto:
        break;
    }
    if (value.typeId() == QMetaType::QDateTime)
        return FormatCellValue(value, ColumnKind::DateTime, mask);
    if (value.typeId() == QMetaType::QDate)
        return FormatCellValue(value, ColumnKind::Date, mask);
    if (isNumberType(value.typeId()))
        return FormatCellValue(value, KindOfType(value.metaType()), mask);
    return value.toString();
}

} // namespace qm
