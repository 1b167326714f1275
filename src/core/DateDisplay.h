#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qm {

// How this seat shows dates: one short-date format for every window, report
// and export (the computer's date format, kept in the seat's Config.ini).
// Stored data and the command line's output keep ISO dates.
namespace DateDisplay {

// The formats the parameters window offers, written with "-".
const QStringList& formats();
// The separators it offers.
const QStringList& separators();
// `format` with its first-found separator ("-", else "/", else ".") replaced
// by `separator` everywhere.
QString withSeparator(const QString& format, const QString& separator);
// The separator a format uses ("-" when it has none).
QString separatorOf(const QString& format);

// The short-date format now in use; "yyyy-MM-dd" until one is set.
QString shortFormat();
// Sets it for the whole program; a text that is not one of formats() under
// one of separators() is ignored.
void setShortFormat(const QString& format);
bool isOffered(const QString& format);

QString date(const QDate& value);
// A date typed or shown: in the short format, or as yyyy-MM-dd, yyyy-M-d or
// yyyy/M/d; a two-digit year counts from 2000. Invalid when none fits.
QDate parse(const QString& text);
// The same followed by a time "H:mm" or "H:mm:ss" (or no time: midnight).
QDateTime parseDateTime(const QString& text);
// The date in the short format, then " hh:mm:ss".
QString dateTime(const QDateTime& value);
QString dateTime(const QDate& date, const QTime& time);

// Reads and writes the seat's choice ([Display] ShortDate of Config.ini).
QString readFrom(const QString& configIni);
bool writeTo(const QString& configIni, const QString& format);

} // namespace DateDisplay

} // namespace qm
