#include "report/ReportValue.h"
#include "core/DateDisplay.h"

#include "core/NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace qm::report::value {

namespace {

bool IsDateLike(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime;
}

bool LooksLikeNumberMask(const QString& mask)
{
    return mask.contains(u'0') || mask.contains(u'#');
}

bool LooksLikeDateMask(const QString& mask)
{
    return mask.contains(QLatin1String("yy")) || mask.contains(QLatin1String("MM")) || mask.contains(QLatin1String("dd")) ||
        mask.contains(QLatin1String("HH")) || mask.contains(QLatin1String("hh"));
}

// SQLite hands date columns over as ISO text ("2026-12-13 08:30:00" or
// "2026-12-13"); a date mask should format them as it formats dates.
QDateTime IsoDateTime(const QString& text)
{
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return {};
    QString iso = text.trimmed();
    if (iso.size() > 10 && iso.at(10) == u' ')
        iso[10] = u'T';
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(iso.left(10), Qt::ISODate), QTime(0, 0));
    return dt.isValid() ? dt : QDateTime();
}

} // namespace

bool IsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return !v.isNull();
    default:
        return false;
    }
}

double ToNumber(const QVariant& v, bool* ok)
{
    bool converted = true;
    double result = 0;
    if (IsNull(v))
        result = 0;
    else if (IsNumber(v))
        result = v.toDouble();
    else if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        result = text.isEmpty() ? 0 : text.toDouble(&converted);
    } else
        converted = false;
    if (ok)
        *ok = converted;
    return converted ? result : 0;
}

bool IsTrue(const QVariant& v)
{
    if (IsNull(v))
        return false;
    if (IsNumber(v))
        return v.toDouble() != 0;
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        return !text.isEmpty() && text != u"0" && text.compare(u"false", Qt::CaseInsensitive) != 0;
    }
    return true;
}

QString ToText(const QVariant& v)
{
    if (IsNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return qm::FormatNumber(v.toDouble(), QString());
    case QMetaType::QDate:
        return qm::DateDisplay::date(v.toDate());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? qm::DateDisplay::date(dt.date()) : qm::DateDisplay::dateTime(dt);
    }
    case QMetaType::QByteArray:
        return {};
    default:
        return v.toString();
    }
}

QString Format(const QVariant& v, const QString& displayFormat)
{
    if (displayFormat.isEmpty() || IsNull(v))
        return ToText(v);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(displayFormat);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(displayFormat);
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(displayFormat);
    if (v.typeId() == QMetaType::QString && !LooksLikeNumberMask(displayFormat) && LooksLikeDateMask(displayFormat)) {
        const QDateTime dt = IsoDateTime(v.toString());
        if (dt.isValid())
            return dt.toString(displayFormat);
    }
    if (v.typeId() != QMetaType::Bool && LooksLikeNumberMask(displayFormat)) {
        bool ok = false;
        const double d = ToNumber(v, &ok);
        if (ok && (IsNumber(v) || !v.toString().trimmed().isEmpty()))
            return qm::FormatNumber(d, displayFormat);
    }
    return ToText(v);
}

int Compare(const QVariant& a, const QVariant& b)
{
    // A number beside a null or beside text holding a number compares by value
    // (database drivers hand some numeric columns over as text).
    bool okA = false, okB = false;
    const double x = ToNumber(a, &okA), y = ToNumber(b, &okB);
    if ((IsNumber(a) || IsNumber(b)) && okA && okB) {
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (IsDateLike(a) && IsDateLike(b)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return ToText(a).compare(ToText(b));
}

} // namespace qm::report::value
