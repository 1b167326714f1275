#include "printing/BatchStatementPrint.h"

#include "core/DateDisplay.h"
#include "notes/NoteFinder.h"
#include "printing/NotePrintData.h"
#include "printing/TemplateAdjust.h"
#include "report/ReportDataset.h"
#include "report/ReportEngine.h"
#include "report/ReportObjects.h"
#include "report/ReportTemplate.h"
#include "report/ReportVariables.h"
#include "store/Database.h"

namespace qm {

std::optional<QString> BatchStatementRequest::refusal() const
{
    if (chosenCustomers && customerCodes().isEmpty())
        return QStringLiteral("请指定客户编号。");
    return std::nullopt;
}

QStringList BatchStatementRequest::customerCodes() const
{
    if (!chosenCustomers)
        return {};
    // The box holds the picker's quoted, comma-separated codes, as the
    // note numbers' box does.
    QStringList codes = ChosenNoteNumbers(customerBox);
    codes.removeDuplicates();
    return codes;
}

std::unique_ptr<report::MemoryDataset> ReadStatementLines(Database& db, const BatchStatementRequest& request)
{
    const StatementQuery query = StatementLinesQuery(db.dialect(), request.condition, request.customerCodes());
    return NotePrintData::readDataset(kStatementDataset, db, query.sql, query.params);
}

void PrepareStatementTemplate(report::ReportTemplate& report, const QString& companyName, LegendAlignment legend,
                              bool hidePrices)
{
    AlignOverlay(report, legend);
    if (hidePrices)
        for (const char* name : {"Price", "Money", "SumMoneyN", "SumMoneyC", "SumMoneyN1", "SumMoneyC1"})
            if (auto* text = report.findObjectAs<report::TextObject>(QLatin1String(name)))
                text->text.clear();
    ApplyCompanyTitle(report, companyName, TitleBounds::Statement);
}

void SetStatementVariables(report::ReportVariables& variables, const ReportCondition& condition,
                           const QString& maker)
{
    variables.set(QStringLiteral("开始时间"), DateDisplay::date(condition.from));
    variables.set(QStringLiteral("截止时间"), DateDisplay::date(condition.to));
    variables.set(QStringLiteral("制单人"), maker);
}

bool AppendStatements(Database& db, report::ReportEngine& engine, const BatchStatementRequest& request,
                      report::PageSink& sink, QString* error)
{
    const std::unique_ptr<report::MemoryDataset> lines = ReadStatementLines(db, request);
    const std::unique_ptr<report::MemoryDataset> company =
        NotePrintData::readDataset(QStringLiteral("DM1.Rmd_CpInfo"), db, QStringLiteral("SELECT * FROM Company"));
    engine.setDataset(lines.get());
    engine.setDataset(company.get());
    const bool filled = engine.appendPages(sink);
    engine.clearDatasets();
    if (!filled && error)
        *error = sink.errorText().isEmpty() ? engine.warnings().value(0) : sink.errorText();
    return filled;
}

} // namespace qm
