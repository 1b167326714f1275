#pragma once

#include "exchange/SpreadsheetWriter.h"
#include "masterdata/MasterListColumns.h"
#include "notes/NoteListQuery.h"

#include <QList>
#include <QString>

namespace qm {

class Database;
struct DisplayFormats;
struct MasterRecordKind;

// The sheet columns of grid columns, in their order, hidden ones too.
QList<SheetColumn> SheetColumnsOf(const QList<GridColumn>& columns);

// The note list as the note window exports it: every column of the list,
// every note the conditions give (in entry order) and the footer row, the
// amounts and their sums as numbers in `moneyMask`. False with `error` set when the file
// cannot be written. Throws DbError.
bool ExportNoteList(Database& db, const NoteListConditions& conditions, const QString& moneyMask,
                    const QString& path, QString* error);

// The product or customer list as its window exports it (every record, by
// code), prices and weights in the firm's formats.
bool ExportMasterRecords(Database& db, const MasterRecordKind& kind, const DisplayFormats& formats,
                         const QString& path, QString* error);


} // namespace qm
