#pragma once

#include "grid/GridColumn.h"
#include "notes/NoteListQuery.h"

#include <QList>
#include <QPair>
#include <QVariant>

namespace qm {

// The columns of the note list in their designed order, hidden ones too.
QList<GridColumn> NoteListColumns();

// The list's footer row by field: "合计：" under the customer, the number of
// notes under the note number, each sum under its column (numbers, shown
// through the column's footer mask).
QList<QPair<QString, QVariant>> NoteListFooter(const NoteListTotals& totals);

} // namespace qm
