#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace qm {

class Database;

// A stored note as JSON: the columns of its Xsfh row under their own names,
// and "lines", the Xsfh_Content rows in their order. Dates are
// "yyyy-MM-dd HH:mm:ss", yes/no columns -1 or 0, empty columns null.
// Nothing when no note has that code.
std::optional<QJsonObject> NoteToJson(Database& db, const QString& code);

} // namespace qm
