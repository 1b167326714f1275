#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace qm {

// The period shortcuts of the date pairs ("时段选择"): the note list, the
// price history and the statistics windows offer the same items.
enum class NotePeriod { Today, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth, ThisYear, LastYear, All };

// Whole days from … to, both included; `all` means no condition on the date.
struct DateRange {
    QDate from;
    QDate to;
    bool all = false;
    bool operator==(const DateRange&) const = default;
};

// The items in menu order.
const QList<NotePeriod>& AllNotePeriods();
// The item's caption as the menu shows it ("今  天" … "全  部").
QString NotePeriodCaption(NotePeriod period);
// Weeks run from Monday to Sunday; months and years from their first to their last day.
DateRange PeriodRange(NotePeriod period, const QDate& today = QDate::currentDate());

// The period the note list opens with (setting 1159): "0" today, "1" this
// week, "2" this month, "3" this year, "4" all; anything else this year.
NotePeriod DefaultListPeriod(const QString& setting1159);

} // namespace qm
