#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

// A title "状态|打印" has the upper part "状态" and the lower part "打印";
// a title without "|" has only a lower part and fills both header rows.
struct TitleParts {
    QString upper;
    QString lower;

    bool twoLevel() const { return !upper.isEmpty(); }
    bool operator==(const TitleParts&) const = default;
};
TitleParts SplitTitle(const QString& title);

// Adjacent two-level titles with the same upper part share one upper cell.
struct HeaderBand {
    int first = 0; // positions in the list given to GroupTitles, inclusive
    int last = 0;
    QString upper;

    bool operator==(const HeaderBand&) const = default;
};

// The upper cells over the titles of the visible columns in their shown
// order; single-level titles get none.
QList<HeaderBand> GroupTitles(const QStringList& titles);

bool AnyTwoLevel(const QStringList& titles);

} // namespace qm
