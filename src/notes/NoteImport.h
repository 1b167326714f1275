#pragma once

#include <QJsonObject>
#include <QString>

namespace qm {

class Services;

struct NoteImportResult {
    bool saved = false;
    QString code;    // the new note's number
    QString message; // the refusal, as the editor shows it
};

// Writes a note given as JSON the way the editor writes one typed by a
// clerk: a new note with its defaults, the customer fill (by "clientcode" or
// "clientname"), the other header fields, then for each of "lines" a new
// line filled from its product ("itemcode" or "itemname") with the price of
// the configured source, the other given fields stored one by one in the
// line grid's order (each firing its rule), and the save with its checks,
// numbering, remembered values, customer update and log line. All of it
// or nothing: a line that cannot be stored as given (no product name once
// its product is looked up, or one the editor would refuse) refuses the
// note, naming the line. A credit-limit question is answered No. Throws
// DbError.
NoteImportResult AddNoteFromJson(Services& services, const QJsonObject& note);

} // namespace qm
