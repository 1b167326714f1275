#pragma once

#include "printing/NoteTemplateStore.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace qm {

class Database;

// The courier-bill templates: the rows of tReportInfo whose code is empty,
// NULL or "1" ("1" marks the bill highlighted first). The list templates
// with real codes never show here, and these never show among them.
// Database errors throw DbError.
class CourierBillStore {
public:
    explicit CourierBillStore(Database& db) : m_db(db) {}

    // By name (then by when they were added, so equal names keep one order).
    QList<ListTemplateRow> rows();
    std::optional<ListTemplateRow> row(int id);
    // The row to highlight on opening: the first marked "1", else the first.
    static int defaultIndex(const QList<ListTemplateRow>& rows);

    // A new bill under this name with an empty template and a NULL code;
    // its id.
    int add(const QString& name);
    // A template file as a new bill named after the file (without folder and
    // extension), with who and when. A file that cannot be read or is not a
    // template adds nothing: 0 with the reason.
    int importFile(const QString& file, const QString& maker, const QDateTime& now, QString* error = nullptr);
    void storeContent(int id, const QByteArray& content, const QString& maker, const QDateTime& now);
    void setMemo(int id, const QString& memo);
    void remove(int id);

    // The bill highlighted when the window closes becomes the one marked
    // "1"; every other bill gets the empty code (NULL codes included).
    void keepDefault(int id);

    // The name an import reads: ".rmf" appended when the chosen name has no extension.
    static QString importFileName(const QString& chosen);

private:
    Database& m_db;
};

} // namespace qm
