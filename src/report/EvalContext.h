#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qm::report {

class ChineseConverter;

enum class AggregateKind { Sum, Count, Avg, Min, Max };

// Values the engine itself supplies while filling.
enum class BuiltinValue { Date, Time, Now, Page, TotalPages, Line, CopyName };

// What an expression reads while it is evaluated. Fill implements it over its
// datasets (current row, running aggregates, page and line counters); tests
// and simple callers use SimpleEvalContext. Missing things read as null.
class EvalContext {
public:
    virtual ~EvalContext() = default;

    // The field of the dataset's current row ([FSaleXSD.XSReport."Money"]).
    virtual QVariant field(const QString& dataset, const QString& field) const = 0;
    // A report variable ([上次欠款]); null when unset or null.
    virtual QVariant variable(const QString& name) const = 0;
    // SUM/COUNT/AVG/MIN/MAX over the field in the scope fill decides (the
    // rows of the dataset printed so far for summaries, the group in group footers).
    virtual QVariant aggregate(AggregateKind kind, const QString& dataset, const QString& field) const = 0;

    virtual int pageNumber() const { return 1; }
    virtual int totalPages() const { return 1; }
    virtual int lineNumber() const { return 0; }
    virtual QString copyName() const { return {}; }
    // One moment per job, so every page of a job shows the same date and time.
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    virtual const ChineseConverter& chineseConverter() const;
};

} // namespace qm::report
