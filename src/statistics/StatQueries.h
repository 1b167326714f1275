#pragma once

#include "printing/ReportCondition.h"
#include "statistics/StatView.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QSqlQuery;

namespace qm {

class Dialect;

// A statement with its bound values.
struct StatQuery {
    QString sql;
    QVariantList params;
};

// The summary of a view over the notes the condition keeps. Views 9 and 10
// ignore the condition (all notes); view 9 counts days up to `today`.
StatQuery SummaryQuery(const Dialect& dialect, StatView view, const ReportCondition& condition,
                       const QDate& today = QDate::currentDate());

// The note lines behind one summary row (a row of SummaryQuery, keyed by the
// field names of SummaryColumns). An empty row gives a query with no rows.
// Views 1 to 4 keep the whole condition; views 5 to 8 keep the status box and
// the own-notes restriction and select the row's year, day or month whatever
// the period. Views 9 and 10 have no detail: a query with no rows.
StatQuery DetailQuery(const Dialect& dialect, StatView view, const ReportCondition& condition,
                      const QVariantMap& summaryRow);

// View 1's notes list of one customer: one row per note with its line totals.
StatQuery NotesListQuery(const Dialect& dialect, const ReportCondition& condition, const QString& clientCode);
// The lines of one note of that list (the condition still applies).
StatQuery NoteLinesQuery(const Dialect& dialect, const ReportCondition& condition, const QString& noteCode);
// Every line the condition keeps, all customers ("导出送货明细列表(全部客户)").
StatQuery AllDetailsQuery(const Dialect& dialect, const ReportCondition& condition);

// The key text of a summary row for the export title "送货明细列表(caption_key)".
QString SummaryRowKey(StatView view, const QVariantMap& summaryRow);

// Reads every row of a query positioned before its first row, keyed by field name.
QList<QVariantMap> ReadRows(QSqlQuery& query);

} // namespace qm
