#pragma once

#include "notes/NotePrintCommands.h"
#include "notes/NoteSaver.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

namespace qm {

class Database;

namespace report {
class MemoryDataset;
class ReportEngine;
class ReportVariables;
} // namespace report

// What a note template receives for one delivery note: the three datasets
// under the names templates use, and the per-note report variables.
//
//   FSaleXSD.XSReport        the stored note header joined with each of its
//                            lines, in line order; the columns both tables
//                            have are "A.bz"/"B.bz" and "A.sid"/"B.sid"
//   FSaleXSD.TempClientInfo  the customer's Zones, City, Citys
//   DM1.Rmd_CpInfo           the company record
class NotePrintData {
public:
    static const QString kEmptyMessage; // "表记录为空，操作无效！"

    explicit NotePrintData(Database& db);
    ~NotePrintData();
    NotePrintData(const NotePrintData&) = delete;
    NotePrintData& operator=(const NotePrintData&) = delete;

    // PrepareNoteForPrint: reads the note again by its number and sets
    // "件数", "现金", "月结" and the two debts. The refusal message when the
    // stored note has no lines (nothing may be printed then).
    std::optional<QString> prepare(const NotePrintRequest& request, report::ReportVariables& variables);
    // The same for a note whose rows were read already (a batch reads many
    // notes at once): `debt` null when the window's list is empty.
    std::optional<QString> assign(const NotePrintRequest& request, const DebtFigures* debt,
                                  std::unique_ptr<report::MemoryDataset> xsReport,
                                  std::unique_ptr<report::MemoryDataset> clientInfo,
                                  std::shared_ptr<report::MemoryDataset> company, report::ReportVariables& variables);

    // "[" + caption + "] 单号：" + number: the log line's subject.
    const QString& logSubject() const { return m_subject; }
    const QString& noteCode() const { return m_code; }

    // Hands the datasets to a job; they stay owned here, so this object
    // outlives the job.
    void attachTo(report::ReportEngine& engine) const;
    report::MemoryDataset* xsReport() const { return m_xsReport.get(); }
    report::MemoryDataset* clientInfo() const { return m_clientInfo.get(); }
    report::MemoryDataset* company() const { return m_company.get(); }

    // The company's name as its record holds it now. It is what prints; the
    // session's name keeps naming the template database until the next start.
    static QString companyName(Database& db);
    // The variables every print shares, read afresh for each print: "公司名称"
    // and the remarks of NoteRemarks ("送货备注", "联色说明", "对账备注").
    // Returns the company's name.
    static QString setSessionVariables(report::ReportVariables& variables, Database& db);
    // What the note window would hand over for a stored note (the command
    // line prints without a window); nothing when no note has that number.
    static std::optional<NotePrintRequest> requestForStoredNote(Database& db, const QString& code,
                                                                const QString& caption);
    // The rows of a statement as a dataset of that name.
    static std::unique_ptr<report::MemoryDataset> readDataset(const QString& name, Database& db, const QString& sql,
                                                              const QVariantList& params = {});
    // The statement behind XSReport (bind the note number), or with another
    // condition on the notes ("a"), the lines of each note in line order.
    static QString xsReportStatement(Database& db, const QString& condition = QStringLiteral("a.code = ?"));
    // The statements behind TempClientInfo and Rmd_CpInfo (bind the customer's code).
    static const QString kClientInfoStatement;
    static const QString kCompanyStatement;

private:
    Database& m_db;
    QString m_subject;
    QString m_code;
    bool m_void = false; // printed with "作废" across every page
    std::unique_ptr<report::MemoryDataset> m_xsReport;
    std::unique_ptr<report::MemoryDataset> m_clientInfo;
    std::shared_ptr<report::MemoryDataset> m_company; // the same for every note of a batch
};

} // namespace qm
