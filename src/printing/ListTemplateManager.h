#pragma once

#include "printing/NoteTemplateStore.h"

#include <QDateTime>
#include <QString>

namespace qm {

class Database;

// What the template window does with the list templates of tReportInfo
// beyond designing them: bring a template in from a file, write one out to a
// file, and put back the design the program ships for a code. A failing step
// leaves the row or the file as it was; database errors throw DbError.
class ListTemplateManager {
public:
    explicit ListTemplateManager(Database& db) : m_db(db), m_store(db) {}

    QList<ListTemplateRow> listTemplates() { return m_store.listTemplates(); }

    // A row the operator typed: a new one (id 0) is added, an existing one
    // gets its code, name and remark. The template bytes are written only
    // when given (a copy brings its source's). The row's id.
    int save(const ListTemplateRow& row, const QString& maker, const QDateTime& now);
    // Whether another row than `exceptId` already has the code (any case).
    bool codeTaken(const QString& code, int exceptId);
    // The rows go, together.
    void remove(const QList<int>& ids);

    // The file's bytes become the row's template, with who and when. A file
    // that cannot be read or is not a template changes nothing: false with
    // the reason.
    bool importFile(int id, const QString& file, const QString& maker, const QDateTime& now, QString* error = nullptr);
    // Writes the row's template into `file` (".rmf" appended when the name
    // has no extension); false with the reason, and an existing file is left
    // whole, when it cannot be written.
    bool exportFile(int id, const QString& file, QString* error = nullptr);

    // True when the program ships a design under this code.
    static bool hasShippedDesign(const QString& code);
    // The shipped design of the row's code replaces its template, with who
    // and when; false (nothing changed) when its code has none.
    bool restoreShipped(int id, const QString& maker, const QDateTime& now);

    // The file name the export dialog proposes, and the name a chosen file
    // is written under.
    static QString proposedFileName(const QString& templateName);
    static QString exportFileName(const QString& chosen);

private:
    Database& m_db;
    ListTemplateStore m_store;
};

} // namespace qm
