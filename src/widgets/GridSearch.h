#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace qm {

// What the find dialog looks for: text in the shown form of the cells.
struct FindRequest {
    QString text;
    QList<int> columns; // the columns to look in
    bool caseSensitive = false;
    bool wholeCell = false;
};

// The first row after `from` (forward) or before it (backward) with a cell
// that matches; forward search reads further rows of a lazy model as it goes.
// -1 when there is none. An empty text matches nothing.
int FindRow(QAbstractItemModel& model, const FindRequest& request, int from, bool forward);

// The same test on one text.
bool CellMatches(const QString& cell, const FindRequest& request);

} // namespace qm
