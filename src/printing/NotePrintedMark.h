#pragma once

#include <QDateTime>
#include <QString>

namespace qm {

class Database;
class SessionSettings;

// The printed mark a note gets once its job printed, when
// NotePrintSettings::markPrinted: dy, who and when. A void note keeps no mark. True when the note was marked.
bool MarkNotePrinted(Database& db, const SessionSettings& settings, const QString& code, const QString& operatorName,
                     const QDateTime& now);

} // namespace qm
