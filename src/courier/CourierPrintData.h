#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace qm {

class Database;

namespace report {
class MemoryDataset;
class ReportDataset;
class ReportVariables;
} // namespace report

// What a courier bill receives besides everything a note template gets:
//
//   FSaleXSD.Express_Corp    the company: 企业代表, 公司名称, 公司电话, 公司地址, 移动电话
//   FSaleXSD.Express_Client  the customer record as stored (not as typed on
//                            the note): 客户名称, 客户电话, 客户地址, 联系人,
//                            移动电话, 省份, 城市, 地区
//   FSaleXSD.Express_Bill    the stored note: 制单人, 备注
//
// and the variable "金额": the total of the note's lines written digit by
// digit in capital numerals, for the digit boxes of a waybill.
class CourierPrintData {
public:
    CourierPrintData();
    ~CourierPrintData();
    CourierPrintData(const CourierPrintData&) = delete;
    CourierPrintData& operator=(const CourierPrintData&) = delete;

    // Reads the three datasets for the note `noteCode` of customer
    // `clientCode` and sets "金额". Throws DbError.
    void prepare(Database& db, const QString& noteCode, const QString& clientCode, report::ReportVariables& variables);

    // The datasets, owned here (empty before prepare).
    QList<report::ReportDataset*> datasets() const;
    report::MemoryDataset* corp() const { return m_corp.get(); }
    report::MemoryDataset* client() const { return m_client.get(); }
    report::MemoryDataset* bill() const { return m_bill.get(); }

    // The total of the stored lines' amounts.
    static double linesTotal(Database& db, const QString& noteCode);

private:
    std::unique_ptr<report::MemoryDataset> m_corp;
    std::unique_ptr<report::MemoryDataset> m_client;
    std::unique_ptr<report::MemoryDataset> m_bill;
};

} // namespace qm
