#pragma once

#include "notes/NoteDraft.h"
#include "notes/NoteRecord.h"

#include <QString>
#include <vector>

namespace qm {

class Database;

// The stored lines of a note: read in the order they were written, and the
// editor's pending changes written back in one batch when the note is saved.
class NoteLineStore {
public:
    explicit NoteLineStore(Database& db) : m_db(db) {}

    // The lines whose mainform is `code`, in sid order.
    std::vector<NoteLine> read(const QString& code);
    // Only the sids of the note's lines, in the same order.
    QList<qint64> sids(const QString& code);
    // Deletes, updates and inserts together: all of them or none (DbError).
    void write(const LineChanges& changes);

private:
    Database& m_db;
};

} // namespace qm
