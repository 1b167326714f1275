#include "core/DateDisplay.h"

#include <QMutex>
#include <QSettings>

namespace qm::DateDisplay {

namespace {

const QString kDefault = QStringLiteral("yyyy-MM-dd");

QMutex& formatLock()
{
    static QMutex lock;
    return lock;
}

QString& current()
{
    static QString format = kDefault;
    return format;
}

const QString kKey = QStringLiteral("Display/ShortDate");

} // namespace

const QStringList& formats()
{
    static const QStringList list = {
        QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d"), QStringLiteral("yy-MM-dd"),
        QStringLiteral("yy-M-d"),     QStringLiteral("MM-dd-yyyy"), QStringLiteral("M-d-yyyy"),
        QStringLiteral("MM-dd-yy"),   QStringLiteral("M-d-yy"),   QStringLiteral("dd-MM-yyyy"),
        QStringLiteral("d-M-yyyy"),   QStringLiteral("dd-MM-yy"), QStringLiteral("d-M-yy")};
    return list;
}

const QStringList& separators()
{
    static const QStringList list = {QStringLiteral("-"), QStringLiteral("/"), QStringLiteral(".")};
    return list;
}

QString separatorOf(const QString& format)
{
    for (const QString& s : separators())
        if (format.contains(s))
            return s;
    return separators().first();
}

QString withSeparator(const QString& format, const QString& separator)
{
    for (const QString& s : separators()) {
        if (format.contains(s)) {
            QString result = format;
            return result.replace(s, separator);
        }
    }
    return format;
}

bool isOffered(const QString& format)
{
    const QString sep = separatorOf(format);
    return formats().contains(withSeparator(format, QStringLiteral("-"))) && format.count(sep) == 2;
}

QString shortFormat()
{
    QMutexLocker locker(&formatLock());
    return current();
}

void setShortFormat(const QString& format)
{
    if (!isOffered(format))
        return;
    QMutexLocker locker(&formatLock());
    current() = format;
}

QString date(const QDate& value)
{
    return value.isValid() ? value.toString(shortFormat()) : QString();
}

QString dateTime(const QDateTime& value)
{
    return value.isValid() ? dateTime(value.date(), value.time()) : QString();
}

QString dateTime(const QDate& date, const QTime& time)
{
    return date.isValid() ? date.toString(shortFormat()) + time.toString(QStringLiteral(" hh:mm:ss")) : QString();
}

QDate parse(const QString& text)
{
    const QString typed = text.trimmed();
    const QString format = shortFormat();
    QDate day = QDate::fromString(typed, format);
    if (day.isValid() && !format.contains(QLatin1String("yyyy")))
        day = day.addYears(100);
    for (const char* iso : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        if (day.isValid())
            break;
        day = QDate::fromString(typed, QLatin1String(iso));
    }
    return day;
}

QDateTime parseDateTime(const QString& text)
{
    const QString typed = text.trimmed();
    const qsizetype space = typed.indexOf(QLatin1Char(' '));
    const QDate day = parse(space < 0 ? typed : typed.left(space));
    if (!day.isValid())
        return {};
    if (space < 0)
        return day.startOfDay();
    const QString clock = typed.mid(space + 1).trimmed();
    QTime time = QTime::fromString(clock, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(clock, QStringLiteral("H:mm"));
    return time.isValid() ? QDateTime(day, time) : QDateTime();
}

QString readFrom(const QString& configIni)
{
    const QString format = QSettings(configIni, QSettings::IniFormat).value(kKey).toString();
    return isOffered(format) ? format : kDefault;
}

bool writeTo(const QString& configIni, const QString& format)
{
    if (!isOffered(format))
        return false;
    QSettings ini(configIni, QSettings::IniFormat);
    ini.setValue(kKey, format);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace qm::DateDisplay
