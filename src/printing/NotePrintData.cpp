#include "printing/NotePrintData.h"

#include "notes/NoteDraft.h"
#include "notes/NoteLineStore.h"
#include "notes/NoteSaver.h"
#include "report/ReportDataset.h"
#include "report/ReportEngine.h"
#include "report/ReportVariables.h"
#include "report/SqlQueryDataset.h"
#include "store/Database.h"
#include "store/NoteRemarks.h"
#include "store/Settings.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm {

namespace {

std::unique_ptr<report::MemoryDataset> readAll(const QString& name, QSqlQuery q)
{
    return report::ReadQueryIntoMemory(name, q);
}

QStringList columnsOf(Database& db, const QString& table)
{
    QStringList names;
    const QSqlRecord record = db.handle().record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

bool containsColumn(const QStringList& columns, const QString& name)
{
    return columns.contains(name, Qt::CaseInsensitive);
}

} // namespace

const QString NotePrintData::kEmptyMessage = QStringLiteral("表记录为空，操作无效！");

NotePrintData::NotePrintData(Database& db) : m_db(db) {}

NotePrintData::~NotePrintData() = default;

const QString NotePrintData::kClientInfoStatement = QStringLiteral("SELECT Zones, City, Citys FROM Client WHERE Code = ?");
const QString NotePrintData::kCompanyStatement = QStringLiteral("SELECT * FROM Company");

QString NotePrintData::xsReportStatement(Database& db, const QString& condition)
{
    // Every column of both tables; the two the tables share carry their
    // table's alias, as the templates name them ("B.Bz" is a line's remark).
    const QStringList header = columnsOf(db, QStringLiteral("xsfh"));
    const QStringList lines = columnsOf(db, QStringLiteral("xsfh_content"));
    QStringList select;
    for (const QString& c : header)
        select << (containsColumn(lines, c) ? QStringLiteral("a.%1 AS \"A.%1\"").arg(c) : QStringLiteral("a.") + c);
    for (const QString& c : lines)
        select << (containsColumn(header, c) ? QStringLiteral("b.%1 AS \"B.%1\"").arg(c) : QStringLiteral("b.") + c);
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", "))
        + QStringLiteral(" FROM xsfh a INNER JOIN xsfh_content b ON a.code = b.mainform WHERE ")
        + condition + QStringLiteral(" ORDER BY b.sid");
}

std::optional<QString> NotePrintData::prepare(const NotePrintRequest& request, report::ReportVariables& variables)
{
    const NoteHeader& h = request.header;
    std::optional<DebtFigures> debt;
    if (!request.listEmpty) {
        NoteDraft draft;
        draft.header() = h;
        debt = UpdateDebtVariables(m_db, draft);
    }
    return assign(request, debt ? &*debt : nullptr,
                  readAll(QStringLiteral("FSaleXSD.XSReport"),
                          m_db.query(xsReportStatement(m_db), {h.text(QStringLiteral("code"))})),
                  readAll(QStringLiteral("FSaleXSD.TempClientInfo"),
                          m_db.query(kClientInfoStatement, {h.text(QStringLiteral("clientcode"))})),
                  readAll(QStringLiteral("DM1.Rmd_CpInfo"), m_db.query(kCompanyStatement)), variables);
}

std::optional<QString> NotePrintData::assign(const NotePrintRequest& request, const DebtFigures* debt,
                                             std::unique_ptr<report::MemoryDataset> xsReport,
                                             std::unique_ptr<report::MemoryDataset> clientInfo,
                                             std::shared_ptr<report::MemoryDataset> company,
                                             report::ReportVariables& variables)
{
    const NoteHeader& h = request.header;
    m_code = h.text(QStringLiteral("code"));
    const QVariant zf = h.value(QStringLiteral("zf"));
    m_void = !zf.isNull() && zf.toInt() != 0;
    m_subject = QStringLiteral("[") + request.caption + QStringLiteral("] 单号：") + m_code;

    variables.set(QStringLiteral("件数"), request.productLines);
    const QString payment = h.text(QStringLiteral("payment")).trimmed();
    const QVariant tick = QStringLiteral("√");
    variables.set(QStringLiteral("现金"), payment == QStringLiteral("现金") ? tick : QVariant());
    variables.set(QStringLiteral("月结"), payment == QStringLiteral("月结") ? tick : QVariant());
    if (debt) {
        // A customer without a credit limit gets no debt figures; null keeps
        // the figures of an earlier note off this one.
        variables.set(QStringLiteral("上次欠款"), debt->limited ? QVariant(debt->previousDebt) : QVariant());
        variables.set(QStringLiteral("累计欠款"), debt->limited ? QVariant(debt->accumulatedDebt) : QVariant());
    }
    m_xsReport = std::move(xsReport);
    m_clientInfo = std::move(clientInfo);
    m_company = std::move(company);
    if (m_xsReport->rowCount() == 0)
        return kEmptyMessage;
    return std::nullopt;
}

void NotePrintData::attachTo(report::ReportEngine& engine) const
{
    for (report::ReportDataset* d :
         {static_cast<report::ReportDataset*>(m_xsReport.get()), static_cast<report::ReportDataset*>(m_clientInfo.get()),
          static_cast<report::ReportDataset*>(m_company.get())})
        if (d)
            engine.setDataset(d);
    engine.setStamp(m_void ? QStringLiteral("作废") : QString());
}

std::optional<NotePrintRequest> NotePrintData::requestForStoredNote(Database& db, const QString& code,
                                                                   const QString& caption)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM Xsfh WHERE code = ?"), {code});
    if (!q.next())
        return std::nullopt;
    NotePrintRequest request;
    request.caption = caption;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        request.header.setRaw(record.fieldName(i), q.value(i));
    for (const NoteLine& line : NoteLineStore(db).read(request.header.text(QStringLiteral("code"))))
        if (!line.text(QStringLiteral("itemcode")).isEmpty())
            ++request.productLines;
    return request;
}

std::unique_ptr<report::MemoryDataset> NotePrintData::readDataset(const QString& name, Database& db, const QString& sql,
                                                                  const QVariantList& params)
{
    return readAll(name, db.query(sql, params));
}

QString NotePrintData::companyName(Database& db)
{
    return db.scalar(QStringLiteral("SELECT CPName FROM Company")).toString();
}

QString NotePrintData::setSessionVariables(report::ReportVariables& variables, Database& db)
{
    const QString company = companyName(db);
    variables.set(QStringLiteral("公司名称"), company);
    for (const auto& [name, text] : NoteRemarks::load(Settings(db)).variables())
        variables.set(name, text);
    return company;
}

} // namespace qm
