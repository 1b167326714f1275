#include "printing/NotePrintBatch.h"

#include "report/ReportDataset.h"
#include "report/SqlQueryDataset.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm {

namespace {

int fieldIndex(const QStringList& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

NotePrintBatch::NotePrintBatch(Database& db, const QString& caption, const QStringList& codes)
    : m_db(db), m_caption(caption), m_debts(StoredNoteDebts(db, codes))
{
    QSqlQuery company = m_db.query(NotePrintData::kCompanyStatement);
    m_company = report::ReadQueryIntoMemory(QStringLiteral("DM1.Rmd_CpInfo"), company);
}

NotePrintBatch::~NotePrintBatch() = default;

void NotePrintBatch::read(const QStringList& codes)
{
    m_notes.clear();
    m_clientInfo.clear();
    if (codes.isEmpty())
        return;
    const QVariantList bound(codes.begin(), codes.end());
    const QString in = QStringLiteral("a.code IN (%1)").arg(Placeholders(int(codes.size())));

    // The headers, as the note window would hand them over.
    QSqlQuery headers = m_db.query(QStringLiteral("SELECT * FROM Xsfh a WHERE ") + in, bound);
    const QSqlRecord record = headers.record();
    const int codeColumn = record.indexOf(QStringLiteral("code"));
    while (headers.next()) {
        Note note;
        note.request.caption = m_caption;
        for (int i = 0; i < record.count(); ++i)
            note.request.header.setRaw(record.fieldName(i), headers.value(i));
        m_notes.insert(headers.value(codeColumn).toString(), std::move(note));
    }

    // Every line of the chunk with its note, in line order.
    QSqlQuery lines = m_db.query(NotePrintData::xsReportStatement(m_db, in), bound);
    m_lineFields = report::QueryFieldNames(lines);
    const int lineCode = fieldIndex(m_lineFields, QStringLiteral("code"));
    const int itemCode = fieldIndex(m_lineFields, QStringLiteral("itemcode"));
    for (QVariantList& row : report::ReadRemainingRows(lines, int(m_lineFields.size()))) {
        const auto note = m_notes.find(row.at(lineCode).toString());
        if (note == m_notes.end())
            continue; // saved between the two reads
        if (!row.at(itemCode).toString().isEmpty())
            ++note->request.productLines;
        note->lines.append(std::move(row));
    }

    // The customer of each note, compared as the database compares codes.
    // Driven from the notes (a cross join keeps SQLite from going through
    // every customer's notes instead).
    QSqlQuery clients = m_db.query(QStringLiteral("SELECT a.code AS note_code, c.Zones, c.City, c.Citys FROM Xsfh a "
                                                  "CROSS JOIN Client c WHERE c.Code = a.clientcode AND ")
                                       + in,
                                   bound);
    m_clientFields = report::QueryFieldNames(clients).mid(1);
    while (clients.next())
        m_clientInfo[clients.value(0).toString()].append(
            QVariantList{clients.value(1), clients.value(2), clients.value(3)});
}

bool NotePrintBatch::take(const QString& code, NotePrintData& data, report::ReportVariables& variables)
{
    const auto note = m_notes.find(code);
    if (note == m_notes.end())
        return false;
    const DebtFigures debt = m_debts.take(code);
    auto xsReport = std::make_unique<report::MemoryDataset>(QStringLiteral("FSaleXSD.XSReport"), m_lineFields,
                                                            std::move(note->lines));
    auto clientInfo = std::make_unique<report::MemoryDataset>(QStringLiteral("FSaleXSD.TempClientInfo"),
                                                              m_clientFields, m_clientInfo.take(code));
    const bool printable = !data.assign(note->request, &debt, std::move(xsReport), std::move(clientInfo), m_company,
                                        variables);
    m_notes.erase(note);
    return printable;
}

} // namespace qm
