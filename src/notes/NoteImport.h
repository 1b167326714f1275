#pragma once

#include <QIODevice>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace qm {

class Services;

struct NoteImportResult {
    bool saved = false;
    QString code;    // the new note's number
    QString message; // the refusal, as the editor shows it
    QStringList warnings; // given fields the note does not take (totals, number, ids)
};

// How much note JSON is read at most. The size follows from the lines a note
// may have (the "送货单只可输入" setting, or a fixed ceiling when that is
// unlimited) times a generous size per line, so an input far beyond any real
// note is refused before it is parsed.
struct NoteJsonLimits {
    static constexpr int kUnlimitedLines = 10000;
    static constexpr qint64 kBytesPerLine = 4 * 1024;
    static constexpr qint64 kHeaderBytes = 64 * 1024;
    int lines = 0;
    qint64 bytes = 0;
    static NoteJsonLimits forMaxLines(int maxLines);
};

struct NoteJsonText {
    QJsonObject note;
    QString refusal; // why the input is no note, or ""
};

// Reads a note's JSON from `input` within the limits for `maxLines` (0: no
// line limit set): too large, not JSON, not an object or too many lines is a
// refusal, found before the note is expanded any further.
NoteJsonText ReadNoteJson(QIODevice& input, int maxLines);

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
