/*
 * Splits titles written as "upper|lower" at the first bar, then merges runs of neighbouring
 * two-level titles that have the same upper part into bands.
 */
#include "widgets/HeaderGroups.h"

namespace qm {

TitleParts SplitTitle(const QString& title)
{
    // Only the first bar splits: "a|b|c" gives upper "a" and lower "b|c". A leading bar gives an
    // empty upper, so the title counts as single-level.
    const int bar = title.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {QString(), title};
    return {title.left(bar), title.mid(bar + 1)};
}

QList<HeaderBand> GroupTitles(const QStringList& titles)
{
    QList<HeaderBand> bands;
    for (int i = 0; i < titles.size(); ++i) {
        const TitleParts parts = SplitTitle(titles.at(i));
        if (!parts.twoLevel())
            continue;
        // A band grows only while titles are adjacent. For example, ["A|x", "A|y", "B", "A|z"]
        // gives {0,1,A} and {3,3,A}.
        if (!bands.isEmpty() && bands.last().last == i - 1 && bands.last().upper == parts.upper)
            bands.last().last = i;
        else
            bands.append({int(i), int(i), parts.upper});
    }
    return bands;
}

bool AnyTwoLevel(const QStringList& titles)
{
    for (const QString& t : titles)
        if (SplitTitle(t).twoLevel())
            return true;
    return false;
}

} // namespace qm
