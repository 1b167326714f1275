/*
 * Turns each period shortcut into its menu caption and its date range, and turns setting 1159 into
 * the period the note list opens with. PeriodRange works only from the day it is given, so passing
 * a fixed date gives repeatable ranges.
 */
#include "notes/NotePeriod.h"

namespace qm {

const QList<NotePeriod>& AllNotePeriods()
{
    static const QList<NotePeriod> periods = {NotePeriod::Today,     NotePeriod::Yesterday, NotePeriod::ThisWeek,
                                              NotePeriod::LastWeek,  NotePeriod::ThisMonth, NotePeriod::LastMonth,
                                              NotePeriod::ThisYear,  NotePeriod::LastYear,  NotePeriod::All};
    return periods;
}

QString NotePeriodCaption(NotePeriod period)
{
    switch (period) {
    case NotePeriod::Today: return QStringLiteral("今  天");
    case NotePeriod::Yesterday: return QStringLiteral("昨  天");
    case NotePeriod::ThisWeek: return QStringLiteral("本  周");
    case NotePeriod::LastWeek: return QStringLiteral("上  周");
    case NotePeriod::ThisMonth: return QStringLiteral("本  月");
    case NotePeriod::LastMonth: return QStringLiteral("上  月");
    case NotePeriod::ThisYear: return QStringLiteral("本  年");
    case NotePeriod::LastYear: return QStringLiteral("上  年");
    case NotePeriod::All: return QStringLiteral("全  部");
    }
    // Reached only for a value outside the enumerators, which gets an empty caption.
    return {};
}

DateRange PeriodRange(NotePeriod period, const QDate& today)
{
    // dayOfWeek() is 1 for Monday … 7 for Sunday, so a Sunday still belongs
    // to the week that began six days before.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (period) {
    case NotePeriod::Today: return {today, today};
    case NotePeriod::Yesterday: return {today.addDays(-1), today.addDays(-1)};
    // On a Wednesday dayOfWeek() is 3, so monday is two days back and the week ends four days
    // ahead.
    case NotePeriod::ThisWeek: return {monday, monday.addDays(6)};
    case NotePeriod::LastWeek: return {monday.addDays(-7), monday.addDays(-1)};
    // Stepping one month on and one day back lands on the month's last day whatever its length,
    // e.g. the 30th of a 30-day month.
    case NotePeriod::ThisMonth: return {firstOfMonth, firstOfMonth.addMonths(1).addDays(-1)};
    case NotePeriod::LastMonth: return {firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    case NotePeriod::ThisYear: return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case NotePeriod::LastYear: return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    // All leaves both dates null, so callers must test `all` before reading from or to.
    case NotePeriod::All: return {QDate(), QDate(), true};
    }
    return {QDate(), QDate(), true};
}

NotePeriod DefaultListPeriod(const QString& setting1159)
{
    // Blanks around the text are ignored; "3", an empty text and anything unknown all end at this
    // year.
    const QString v = setting1159.trimmed();
    if (v == QLatin1String("0"))
        return NotePeriod::Today;
    if (v == QLatin1String("1"))
        return NotePeriod::ThisWeek;
    if (v == QLatin1String("2"))
        return NotePeriod::ThisMonth;
    if (v == QLatin1String("4"))
        return NotePeriod::All;
    return NotePeriod::ThisYear;
}

} // namespace qm
