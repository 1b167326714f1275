#pragma once

#include "notes/NoteSaver.h"
#include "printing/NotePrintData.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace qm {

class Database;

namespace report {
class MemoryDataset;
class ReportVariables;
} // namespace report

// The print data of many stored notes, read a chunk at a time in a few set
// queries (headers, lines, customers, debts, the company once) instead of
// several queries for every note. What each note receives is what
// NotePrintData::prepare gives it for the same stored note.
class NotePrintBatch {
public:
    // The debts of all the batch's notes are read at once: a customer's
    // earlier notes are summed once for the whole batch.
    NotePrintBatch(Database& db, const QString& caption, const QStringList& codes);
    ~NotePrintBatch();
    NotePrintBatch(const NotePrintBatch&) = delete;
    NotePrintBatch& operator=(const NotePrintBatch&) = delete;

    // Reads the notes of the batch with these numbers (numbers as stored; a
    // few hundred at a time keeps memory flat), forgetting those read before.
    void read(const QStringList& codes);
    // Hands the note read under that number to `data` and sets its
    // variables. False when it was not read (deleted since it was chosen)
    // or has no lines: nothing of it may be printed then.
    bool take(const QString& code, NotePrintData& data, report::ReportVariables& variables);

private:
    struct Note {
        NotePrintRequest request;
        QList<QVariantList> lines;
    };
    Database& m_db;
    QString m_caption;
    QStringList m_lineFields;
    QStringList m_clientFields;
    std::shared_ptr<report::MemoryDataset> m_company;
    QHash<QString, Note> m_notes;
    QHash<QString, QList<QVariantList>> m_clientInfo; // by note number
    QHash<QString, DebtFigures> m_debts;
};

} // namespace qm
