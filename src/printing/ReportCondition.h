#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qm {

class Dialect;

// The one status box of the statistics and the statements that may be
// ticked: at most one at a time.
enum class ReportStatus { Any, Printed, Signed, Paid };

// Which notes a statistic or a statement counts: delivered within whole days
// from … to, of one operator only when he may see only his own notes, and
// with the ticked status. With no box ticked void notes are left out; with a
// box ticked only that mark counts, void notes included.
struct ReportCondition {
    QDate from;
    QDate to;
    ReportStatus status = ReportStatus::Any;
    // The operator whose notes alone count; empty: every operator's.
    QString ownNotesOf;

    // " AND …" over the note table aliased `a`, every value bound and
    // appended to `params` in order.
    QString sql(const Dialect& dialect, QVariantList* params) const;
};

// The statement lines (`DZReport`): every line of the notes the condition
// keeps, of the customers listed (none listed: every customer), grouped by
// customer, then by delivery date and line. Note columns first (a.*), then
// the line's (b.*).
struct StatementQuery {
    QString sql;
    QVariantList params;
};
StatementQuery StatementLinesQuery(const Dialect& dialect, const ReportCondition& condition,
                                   const QStringList& customerCodes = {});

} // namespace qm
