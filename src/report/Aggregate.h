/*
 * Accumulates report aggregate values one at a time, and result reads SUM, COUNT, AVG, MIN or MAX
 * from the running totals.
 */
#pragma once

#include "report/EvalContext.h"
#include "report/ReportValue.h"

#include <QVariant>

namespace qm::report {

// SUM, COUNT, AVG, MIN and MAX of the values added so far; nulls are skipped.
struct Aggregate {
    double sum = 0;
    int count = 0;
    QVariant lowest;
    QVariant highest;

    void add(const QVariant& v)
    {
        if (value::IsNull(v))
            return;
        ++count;
        sum += value::ToNumber(v);
        // MIN and MAX keep the original variant, chosen through value::Compare, and stay invalid
        // until the first non-null value arrives.
        if (!lowest.isValid() || value::Compare(v, lowest) < 0)
            lowest = v;
        if (!highest.isValid() || value::Compare(v, highest) > 0)
            highest = v;
    }

    QVariant result(AggregateKind kind) const
    {
        switch (kind) {
        case AggregateKind::Sum: return sum;
        case AggregateKind::Count: return count;
        // Values 2 and 4 give 6 / 2 = 3. With no values AVG is null, while SUM stays 0.
        case AggregateKind::Avg: return count ? QVariant(sum / count) : QVariant();
        case AggregateKind::Min: return lowest;
        case AggregateKind::Max: return highest;
        }
        return {};
    }
};

} // namespace qm::report
