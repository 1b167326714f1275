/*
 * Text search over a model's displayed strings. CellMatches tests one string, and FindRow walks
 * rows in either direction, testing the requested columns of each row.
 */
#include "widgets/GridSearch.h"

#include <QAbstractItemModel>

namespace qm {

bool CellMatches(const QString& cell, const FindRequest& request)
{
    if (request.text.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = request.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (request.wholeCell)
        return cell.trimmed().compare(request.text, cs) == 0;
    return cell.contains(request.text, cs);
}

int FindRow(QAbstractItemModel& model, const FindRequest& request, int from, bool forward)
{
    if (request.text.isEmpty())
        return -1;
    auto rowMatches = [&](int row) {
        for (int column : request.columns)
            if (CellMatches(model.index(row, column).data(Qt::DisplayRole).toString(), request))
                return true;
        return false;
    };
    if (forward) {
        // Starts at from + 1, clamped to 0 so from = -1 starts at row 0. Upon reaching the loaded
        // end, it fetches until the row exists or the model cannot fetch more.
        for (int row = qMax(0, from + 1);; ++row) {
            while (row >= model.rowCount() && model.canFetchMore({}))
                model.fetchMore({});
            if (row >= model.rowCount())
                return -1;
            if (rowMatches(row))
                return row;
        }
    }
    // Backward search starts below from, clamped to the last loaded row, and never fetches more.
    for (int row = qMin(from, model.rowCount()) - 1; row >= 0; --row)
        if (rowMatches(row))
            return row;
    return -1;
}

} // namespace qm
