#pragma once

#include "printing/NotePrintSettings.h"
#include "printing/ReportCondition.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qm {

class Database;

namespace report {
class MemoryDataset;
class PageSink;
class ReportEngine;
class ReportTemplate;
class ReportVariables;
} // namespace report

// The dataset name the statement templates read their lines from.
inline const QString kStatementDataset = QStringLiteral("FSaleXSD_Report.DZReport");

// What "批量打印对账单" prints: the statements of every customer or of the
// customers listed ('C001','C002', as the customer picker writes them) for
// a period and one status.
struct BatchStatementRequest {
    bool chosenCustomers = false;
    QString customerBox;
    ReportCondition condition;
    bool hidePrices = false;

    // "请指定客户编号。" when customers are to be chosen and none is.
    std::optional<QString> refusal() const;
    // The codes of the box, each once; empty for every customer.
    QStringList customerCodes() const;
};

// The statement lines of the request (`DZReport`), every value bound.
std::unique_ptr<report::MemoryDataset> ReadStatementLines(Database& db, const BatchStatementRequest& request);

// A loaded statement template made ready: the company's name on "Memo1"
// (always, as a plain text kept readable), the copy-colour text aligned,
// prices and sums off when asked.
void PrepareStatementTemplate(report::ReportTemplate& report, const QString& companyName, LegendAlignment legend,
                              bool hidePrices);

// "开始时间" and "截止时间" (short dates), "制单人".
void SetStatementVariables(report::ReportVariables& variables, const ReportCondition& condition,
                           const QString& maker);

// The statements into a sink that is already open, from a template already
// loaded and prepared. False with the reason when the engine stopped.
bool AppendStatements(Database& db, report::ReportEngine& engine, const BatchStatementRequest& request,
                      report::PageSink& sink, QString* error = nullptr);

// The subject of a statement's print log line.
inline const QString kStatementLogSubject = QStringLiteral("[对账单]");

} // namespace qm
