// What a courier bill prints with: the company, the customer as stored, the
// note, the amount's digits in capital numerals; and a shipped bill printed
// to PDF for a stored note.
#include "core/MoneyToCapital.h"
#include "courier/CourierBillStore.h"
#include "courier/CourierPrintData.h"
#include "courier/ShipmentLinks.h"
#include "printing/NotePrintData.h"
#include "report/ReportDataset.h"
#include "report/ReportEngine.h"
#include "report/ReportVariables.h"
#include "store/Database.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

class CourierPrintTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->exec("UPDATE Company SET CPName = '杭州新星五金', Master = '陈志远', CPTel = '0571-88886666', "
                 "CPAddr = '杭州市莫干山路1418号', MobilePhone = '13905711234'");
        db->exec("INSERT INTO Client (code, name, tel, address, contactman, mobilphone, Zones, City, Citys, flags) "
                 "VALUES ('KH0001', '华联五金', '0571-1234', '宁波市江东区中山东路88号', '李四', '13800000000', "
                 "'浙江', '宁波', '江东区', -1)");
        // The note's own contact and address were typed differently.
        db->exec("INSERT INTO Xsfh (code, clientcode, clientname, contactman, address, username, bz, orderdate, dy, sk, "
                 "zf) VALUES ('XS-1', 'KH0001', '华联五金', '王二', '别处', '王五', '易碎品', ?, 0, 0, 0)",
                 {db->dialect().toDb(QDateTime(QDate(2026, 12, 1), QTime(9, 0)))});
        for (double money : {100.0, 200.0, 5.0})
            db->exec("INSERT INTO Xsfh_Content (mainform, itemcode, itemname, countt, price, money) "
                     "VALUES ('XS-1', 'CP1', '螺丝', 1, ?, ?)",
                     {money, money});
    }
    QVariant first(report::ReportDataset* d, const QString& field)
    {
        d->first();
        return d->value(field);
    }
};

TEST_P(CourierPrintTest, DatasetsCarryTheStoredRecordsAndTheAmountInCapitalDigits)
{
    report::ReportVariables variables;
    CourierPrintData data;
    data.prepare(*db, QStringLiteral("XS-1"), QStringLiteral("KH0001"), variables);

    ASSERT_EQ(data.datasets().size(), 3);
    EXPECT_EQ(data.corp()->name(), QStringLiteral("FSaleXSD.Express_Corp"));
    EXPECT_EQ(data.corp()->fieldNames(), QStringList({"企业代表", "公司名称", "公司电话", "公司地址", "移动电话"}));
    EXPECT_EQ(first(data.corp(), QStringLiteral("公司名称")).toString(), QStringLiteral("杭州新星五金"));
    EXPECT_EQ(first(data.corp(), QStringLiteral("企业代表")).toString(), QStringLiteral("陈志远"));

    EXPECT_EQ(data.client()->fieldNames(),
              QStringList({"客户名称", "客户电话", "客户地址", "联系人", "移动电话", "省份", "城市", "地区"}));
    EXPECT_EQ(first(data.client(), QStringLiteral("客户地址")).toString(), QStringLiteral("宁波市江东区中山东路88号"));
    EXPECT_EQ(first(data.client(), QStringLiteral("联系人")).toString(), QStringLiteral("李四"));
    EXPECT_EQ(first(data.client(), QStringLiteral("地区")).toString(), QStringLiteral("江东区"));

    EXPECT_EQ(data.bill()->fieldNames(), QStringList({"制单人", "备注"}));
    EXPECT_EQ(first(data.bill(), QStringLiteral("制单人")).toString(), QStringLiteral("王五"));
    EXPECT_EQ(first(data.bill(), QStringLiteral("备注")).toString(), QStringLiteral("易碎品"));

    EXPECT_EQ(variables.value(QStringLiteral("金额")).toString(), QStringLiteral("叁零伍"));

    // A customer code that is not stored gives an empty customer, and a
    // note without lines the digit zero.
    data.prepare(*db, QStringLiteral("XS-9"), QStringLiteral("KH9999"), variables);
    EXPECT_EQ(data.client()->rowCount(), 0);
    EXPECT_EQ(variables.value(QStringLiteral("金额")).toString(), QStringLiteral("零"));
}

QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_P(CourierPrintTest, EveryShippedBillPrintsTheFirmTheStoredAddressAndTheCapitalDigits)
{
    const auto request = NotePrintData::requestForStoredNote(*db, QStringLiteral("XS-1"), QStringLiteral("送货开单"));
    ASSERT_TRUE(request);
    const QList<ListTemplateRow> bills = CourierBillStore(*db).rows();
    ASSERT_EQ(bills.size(), 2);
    QTemporaryDir dir;
    for (const ListTemplateRow& bill : bills) {
        SCOPED_TRACE(bill.name.toStdString());
        report::ReportEngine engine;
        NotePrintData note(*db);
        ASSERT_FALSE(note.prepare(*request, engine.variables()));
        CourierPrintData courier;
        courier.prepare(*db, QStringLiteral("XS-1"), QStringLiteral("KH0001"), engine.variables());
        QString error;
        ASSERT_TRUE(engine.loadTemplate(bill.content, &error)) << error.toStdString();
        note.attachTo(engine);
        for (report::ReportDataset* d : courier.datasets())
            engine.setDataset(d);
        const QString pdf = dir.filePath(QString::number(bill.id) + QStringLiteral(".pdf"));
        ASSERT_TRUE(engine.exportPdf(pdf, &error)) << error.toStdString();
        EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join('\n').toStdString();
        EXPECT_EQ(engine.pageCount(), 1);

        QString text = PdfText(pdf);
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString& expected : {QStringLiteral("杭州新星五金"), QStringLiteral("杭州市莫干山路1418号"),
                                        QStringLiteral("宁波市江东区中山东路88号"), QStringLiteral("李四"),
                                        DigitsToCapital(305), QStringLiteral("XS-1"), QStringLiteral("易碎品")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        // The customer as stored, not as typed on the note.
        EXPECT_FALSE(text.contains(QStringLiteral("别处"))) << text.toStdString();
    }
}

TEST_P(CourierPrintTest, CarrierSitesAndTrackingAddresses)
{
    db->exec("INSERT INTO Options (A_Type, A_Name, A_Memo) VALUES ('托运公司', '本地快运', ''), "
             "('托运公司', '自建物流', 'https://track.example.com/q?no=[货运单号]')");
    EXPECT_EQ(ShipmentLinks::carrierRemark(*db, QStringLiteral("顺丰速运")), QStringLiteral("https://www.sf-express.com"));
    EXPECT_EQ(ShipmentLinks::carrierRemark(*db, QStringLiteral("本地快运")), QString());
    EXPECT_FALSE(ShipmentLinks::carrierRemark(*db, QStringLiteral("没有这家")));
    // A value of another pick list is not a carrier.
    EXPECT_FALSE(ShipmentLinks::carrierRemark(*db, QStringLiteral("现金")));

    const struct {
        const char* remark;
        const char* url; // "" : refused
    } sites[] = {
        {"https://www.sf-express.com", "https://www.sf-express.com"},
        {"  www.zto.com ", "http://www.zto.com"},
        {"HTTP://WWW.EMS.COM.CN/", "http://www.ems.com.cn/"},
        {"", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"smb://server/share", ""},
        {"http://", ""},
    };
    for (const auto& c : sites) {
        SCOPED_TRACE(c.remark);
        const QUrl url = ShipmentLinks::siteUrl(QString::fromUtf8(c.remark));
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), QString::fromUtf8(c.url));
    }

    // The bill number reaches the lookup as one value, whatever it holds.
    const QString bill = QStringLiteral("SF 12&x=1#+");
    const QUrl own = ShipmentLinks::trackingUrl(QStringLiteral("https://track.example.com/q?no=[货运单号]"),
                                                QStringLiteral("自建物流"), bill);
    ASSERT_TRUE(own.isValid());
    EXPECT_EQ(own.host(), QStringLiteral("track.example.com"));
    EXPECT_EQ(QUrlQuery(own).queryItemValue(QStringLiteral("no"), QUrl::FullyDecoded), bill);
    EXPECT_EQ(QUrlQuery(own).queryItems().size(), 1);

    const QUrl search = ShipmentLinks::trackingUrl(QStringLiteral("https://www.sf-express.com"),
                                                   QStringLiteral("顺丰速运"), bill);
    ASSERT_TRUE(search.isValid());
    EXPECT_EQ(search.scheme(), QStringLiteral("https"));
    EXPECT_EQ(QUrlQuery(search).queryItemValue(QStringLiteral("wd"), QUrl::FullyDecoded),
              QStringLiteral("顺丰速运 ") + bill);
    EXPECT_EQ(QUrlQuery(search).queryItems().size(), 1);

    EXPECT_FALSE(ShipmentLinks::trackingUrl(QString(), QStringLiteral("顺丰速运"), QStringLiteral("  ")).isValid());
    // A lookup address of the operator's that is not a web address is refused too.
    EXPECT_FALSE(ShipmentLinks::trackingUrl(QStringLiteral("file:///tmp/[货运单号]"), QString(), QStringLiteral("1"))
                     .isValid());
}

QM_ON_BOTH_ENGINES(CourierPrintTest);

} // namespace

} // namespace qm::test
