#include "courier/CourierPrintData.h"

#include "core/MoneyToCapital.h"
#include "report/ReportDataset.h"
#include "report/ReportVariables.h"
#include "report/SqlQueryDataset.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace qm {

namespace {

// The aliases are the names the templates bind to; quoted so that every
// engine keeps them exactly.
const QString kCorpSql = QStringLiteral(
    "SELECT Master AS \"企业代表\", CpName AS \"公司名称\", CpTel AS \"公司电话\", CpAddr AS \"公司地址\", "
    "MobilePhone AS \"移动电话\" FROM Company");
const QString kClientSql = QStringLiteral(
    "SELECT Name AS \"客户名称\", Tel AS \"客户电话\", Address AS \"客户地址\", ContactMan AS \"联系人\", "
    "MobilPhone AS \"移动电话\", Zones AS \"省份\", City AS \"城市\", Citys AS \"地区\" FROM Client WHERE Code = ?");
const QString kBillSql = QStringLiteral("SELECT UserName AS \"制单人\", Bz AS \"备注\" FROM Xsfh WHERE Code = ?");

std::unique_ptr<report::MemoryDataset> read(const QString& name, Database& db, const QString& sql,
                                            const QVariantList& params = {})
{
    QSqlQuery q = db.query(sql, params);
    return report::ReadQueryIntoMemory(name, q);
}

} // namespace

CourierPrintData::CourierPrintData() = default;
CourierPrintData::~CourierPrintData() = default;

void CourierPrintData::prepare(Database& db, const QString& noteCode, const QString& clientCode,
                               report::ReportVariables& variables)
{
    m_corp = read(QStringLiteral("FSaleXSD.Express_Corp"), db, kCorpSql);
    m_client = read(QStringLiteral("FSaleXSD.Express_Client"), db, kClientSql, {clientCode});
    m_bill = read(QStringLiteral("FSaleXSD.Express_Bill"), db, kBillSql, {noteCode});
    variables.set(QStringLiteral("金额"), DigitsToCapital(linesTotal(db, noteCode)));
}

QList<report::ReportDataset*> CourierPrintData::datasets() const
{
    QList<report::ReportDataset*> list;
    for (report::MemoryDataset* d : {m_corp.get(), m_client.get(), m_bill.get()})
        if (d)
            list.append(d);
    return list;
}

double CourierPrintData::linesTotal(Database& db, const QString& noteCode)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(money), 0) FROM Xsfh_Content WHERE mainform = ?"), {noteCode})
        .toDouble();
}

} // namespace qm
