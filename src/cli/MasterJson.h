#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

class QTextStream;

namespace qm {

class Database;
struct MasterRecordKind;

// One customer or product as JSON: every column of its row under the
// table's own column names (Client, ItemCode). Nothing when no record has
// that code (codes compare without case).
std::optional<QJsonObject> MasterRecordToJson(Database& db, const MasterRecordKind& kind, const QString& code);

// Every record of the kind by code, as a JSON array written row by row, so a
// list of any length needs no more memory than one row. The number of rows.
int WriteMasterRecordList(Database& db, const MasterRecordKind& kind, QTextStream& out);

} // namespace qm
