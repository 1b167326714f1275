#include "ReportTestSupport.h"

#include "report/PagePainter.h"
#include "report/PaperSizes.h"
#include "report/ReportEngine.h"
#include "report/ReportUnits.h"
#include "store/ShippedRows.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

using namespace qm;
using namespace qm::report;
using namespace qm::report::test;

namespace {

// Every template the program ships, with the texts its fixture must print.
struct Shipped {
    QString label; // "ReportInfo 65" or "tReportInfo C001"
    QString resource;
    enum Kind { Note, Statement, List } kind;
    QString code; // list code
    int id = 0;
};

QList<Shipped> AllShipped()
{
    QList<Shipped> all;
    for (const ShippedReportTemplate& t : shippedReportTemplates())
        all.append({QStringLiteral("ReportInfo %1 %2").arg(t.id).arg(t.name), t.resource,
                    t.className == QLatin1String("A") ? Shipped::Note : Shipped::Statement, QString(), t.id});
    for (const ShippedListTemplate& t : shippedListTemplates())
        all.append({QStringLiteral("tReportInfo %1").arg(t.code), t.resource, Shipped::List, t.code});
    return all;
}

std::unique_ptr<ReportTemplate> LoadShipped(const Shipped& s)
{
    QString error;
    auto report = ReportTemplate::load(readShippedFile(s.resource), &error);
    EXPECT_TRUE(report) << s.label.toStdString() << ": " << error.toStdString();
    return report;
}

QByteArray Png(const std::function<void(QPainter&)>& draw, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QString Company = QStringLiteral("广州市恒达五金制品有限公司");
const QString NoteNo = QStringLiteral("XSD-20240105-0001");
const QString LongName = QStringLiteral("加厚型不锈钢多功能厨房置物架（三层可调节款）");

// The note as the note window hands it over: header columns on every line,
// the two remarks as "A.bz" and "B.bz". Three lines, 123.45 in all; the
// statement's rows put the last line on a second note.
std::unique_ptr<MemoryDataset> NoteLines(const QString& name, bool twoNotes, const QString& thirdItem = LongName)
{
    const QStringList fields = {"code", "clientcode", "clientname", "tel", "address", "contactman", "orderdate",
                                "payment", "handman", "username", "CarNumber", "Driver", "ContractNo", "A.bz",
                                "Total", "fYHMoney", "fYSMoney", "fYFMoney", "fWSMoney", "mainform", "itemcode",
                                "itemname", "spec", "color", "unit", "countt", "UnitWeight", "Weight", "price",
                                "money", "B.bz"};
    auto data = std::make_unique<MemoryDataset>(name, fields);
    struct Line {
        QString note, date, code, item, spec, color, unit;
        double qty, unitWeight, price, money;
        QString remark;
    };
    const Line lines[] = {
        {NoteNo, "2024-01-05", "CP0001", "不锈钢合页", "4寸 加厚", "银色", "副", 10, 0.25, 5.5, 55, ""},
        {NoteNo, "2024-01-05", "CP0002", "镀锌角码", "50×50mm", "本色", "盒", 3, 1.2, 12.15, 36.45,
         "客户指定蓝色包装"},
        {twoNotes ? QStringLiteral("XSD-20240112-0002") : NoteNo, twoNotes ? "2024-01-12" : "2024-01-05", "CP0003", thirdItem, "三层 60cm", "黑色", "个", 4, 3.5, 8,
         32, ""},
    };
    for (const Line& l : lines)
        data->appendRow({l.note, "KH0008", "佛山市南海区利达装饰材料有限公司", "0757-86281234",
                         "佛山市南海区桂城街道南海大道北68号", "李国强",
                         QDateTime(QDate::fromString(l.date, Qt::ISODate), QTime(0, 0)), "月结", "王建", "张晓梅",
                         "粤A·3K628", "刘师傅", "HT-2024-015", "", 123.45, 0, 123.45, 20, 103.45, l.note, l.code,
                         l.item, l.spec, l.color, l.unit, l.qty, l.unitWeight, l.qty * l.unitWeight, l.price, l.money,
                         l.remark});
    return data;
}

void AddFixture(ReportEngine& engine)
{
    engine.setDataset(NoteLines(QStringLiteral("FSaleXSD.XSReport"), false));
    engine.setDataset(NoteLines(QStringLiteral("FSaleXSD_Report.DZReport"), true));

    const QByteArray logo = Png(
        [](QPainter& p) {
            p.setBrush(QColor("#1f5fa8"));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(4, 4, 112, 72), 14, 14);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(30, 14, 52, 52));
        },
        QSize(120, 80));
    const QByteArray seal = Png(
        [](QPainter& p) {
            p.setPen(QPen(QColor("#d01010"), 8));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(8, 8, 184, 184));
            p.setBrush(QColor("#d01010"));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(80, 80, 40, 40));
        },
        QSize(200, 200));
    engine.setDataset(std::make_unique<MemoryDataset>(
        QStringLiteral("DM1.Rmd_CpInfo"),
        QStringList{"CPName", "CPAddr", "CPTel", "CPFax", "MobilePhone", "QQNumber", "Master", "CPBank",
                    "CPBankAccount", "CPLogo", "CPSeal"},
        QList<QVariantList>{{Company, "广州市白云区石井镇工业大道88号", "020-86601234", "020-86601235",
                             "13800138000", "800012345", "陈志明", "中国工商银行广州石井支行",
                             "3602 0012 0900 1234 567", logo, seal}}));
    engine.setDataset(std::make_unique<MemoryDataset>(QStringLiteral("FSaleXSD.TempClientInfo"),
                                                      QStringList{"Zones", "City", "Citys"},
                                                      QList<QVariantList>{{"广东省", "佛山市", "南海区"}}));

    const QDateTime at(QDate(2024, 1, 5), QTime(9, 30));
    engine.setDataset(std::make_unique<MemoryDataset>(
        QStringLiteral("FClient.Client"), QStringList{"code", "name", "contactman", "tel", "mobilphone", "address"},
        QList<QVariantList>{
            {"KH0008", "佛山市南海区利达装饰材料有限公司", "李国强", "0757-86281234", "13922881234", "佛山市南海区桂城街道南海大道北68号"},
            {"KH0009", "东莞市鑫源五金店", "赵敏", "0769-22456789", "13580012345", "东莞市南城区宏图路12号"}}));
    engine.setDataset(std::make_unique<MemoryDataset>(
        QStringLiteral("FClient.Quotation"),
        QStringList{"fCCode", "fCName", "fPCode", "fPName", "fSpec", "fColor", "fUnit", "fPrice", "fQDate", "fMemo"},
        QList<QVariantList>{{"KH0008", "佛山市南海区利达装饰材料有限公司", "CP0001", "不锈钢合页", "4寸 加厚", "银色", "副", 5.5, at, "含税"},
                            {"KH0008", "佛山市南海区利达装饰材料有限公司", "CP0002", "镀锌角码", "50×50mm", "本色", "盒", 12.15, at, ""},
                            {"KH0009", "东莞市鑫源五金店", "CP0001", "不锈钢合页", "4寸 加厚", "银色", "副", 5.8, at, ""}}));
    engine.setDataset(std::make_unique<MemoryDataset>(
        QStringLiteral("FProduct.Product"),
        QStringList{"code", "name", "spec", "color", "unit", "parent", "tysj", "BarCode"},
        QList<QVariantList>{{"CP0001", "不锈钢合页", "4寸 加厚", "银色", "副", "合页类", 5.5, "6901234567892"},
                            {"CP0002", "镀锌角码", "50×50mm", "本色", "盒", "紧固件", 12.15, ""},
                            {"CP0003", LongName, "三层 60cm", "黑色", "个", "置物架", 8.0, ""}}));
    engine.setDataset(std::make_unique<MemoryDataset>(
        QStringLiteral("FrmSysEvent.SysLog"),
        QStringList{"A_ActDateTime", "A_Code", "A_Name", "A_HostName", "A_HostIP", "A_Act", "A_ActLog"},
        QList<QVariantList>{{at, "admin", "系统管理员", "OFFICE-PC", "192.168.1.20", "进入", "系统"},
                            {at, "admin", "系统管理员", "OFFICE-PC", "192.168.1.20", "打印",
                             "[送货单] 单号：XSD-20240105-0001 打印成功！"}}));
    engine.setDataset(std::make_unique<MemoryDataset>(
        QStringLiteral("FrmBaseSMS.BaseSMS"), QStringList{"fType", "fName", "fUserName", "fDate"},
        QList<QVariantList>{{"发货通知", "尊敬的[联系人]：您订购的货物已于今日发出，送货单号[送货单号]，请注意查收。", "张晓梅", at},
                            {"节日问候", "新春佳节，恒达五金全体员工祝您阖家幸福，生意兴隆！", "张晓梅", at}}));
    engine.setDataset(std::make_unique<MemoryDataset>(
        QStringLiteral("FrmSMSSendEvent.SMSLog"), QStringList{"fSTime", "fUser", "fMobNO", "fMSB", "fPCName"},
        QList<QVariantList>{{at, "张晓梅", "13922881234", "尊敬的李国强：您订购的货物已于今日发出，请注意查收。", "OFFICE-PC"}}));

    // The delivery statistics: one row in each view.
    const auto stat = [&engine](const char* dataset, const QStringList& fields, const QVariantList& row) {
        engine.setDataset(std::make_unique<MemoryDataset>(QStringLiteral("FSaleXSD_Report.") + QLatin1String(dataset),
                                                          fields, QList<QVariantList>{row}));
    };
    const QStringList months = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    QVariantList monthValues = {123.45};
    for (int m = 1; m < 12; ++m)
        monthValues << 0.0;
    stat("fhrbb_kh", {"clientcode", "clientname", "zdd", "zje", "zcb", "zlr"},
         {"KH0008", "东莞市鑫源五金店", 1, 123.45, 100.0, 23.45});
    stat("fhrbb_cp", {"itemcode", "itemname", "spec", "color", "unit", "zdd", "zddsl", "zje", "zcb", "zlr"},
         {"CP0002", "镀锌角码", "50×50mm", "本色", "盒", 1, 3.0, 123.45, 100.0, 23.45});
    stat("fhrbb_ywy", {"handman", "A_Scheme", "A_Points", "zdd", "zje", "zcb", "zlr", "SaleMoney"},
         {"王建", "营业额", 2.0, 1, 123.45, 100.0, 23.45, 2.47});
    stat("fhrbb_code", {"clientname", "code", "orderdate", "payment", "zje", "zcb", "zlr", "zfh", "username"},
         {"东莞市鑫源五金店", NoteNo, QDateTime(QDate(2024, 1, 5), QTime(0, 0)), "月结", 123.45, 100.0, 23.45, 3, "张晓梅"});
    stat("fhrbb_shch", {"CarNumber", "zdd", "zje", "zcb", "zlr"}, {"粤A·3K628", 1, 123.45, 100.0, 23.45});
    stat("fhrbb_yearkh", QStringList{"客户名称", "总单数", "总金额", "年份"} + months,
         QVariantList{"东莞市鑫源五金店", 1, 123.45, 2024} + monthValues);
    stat("YearYWY", QStringList{"业务员", "总单数", "总金额", "年份"} + months,
         QVariantList{"王建", 1, 123.45, 2024} + monthValues);
    stat("EverydayLR", {"日期", "数量", "销售额", "成本额", "毛利润"}, {QDate(2024, 1, 5), 3.0, 123.45, 100.0, 23.45});
    stat("EveryMonthLR", {"月份", "数量", "销售额", "成本额", "毛利润"}, {"2024年01月", 3.0, 123.45, 100.0, 23.45});
    stat("ClientState", {"ClientCode", "ClientName", "ContactMan", "Tel", "LastDate", "FromDay"},
         {"KH0008", "东莞市鑫源五金店", "赵敏", "0769-22456789", QDateTime(QDate(2024, 1, 5), QTime(0, 0)), 10});
    stat("BillState", {"单据状态", "单数", "总金额", "数量"}, {"未打印", 1, 123.45, 3.0});

    ReportVariables& v = engine.variables();
    v.set(QStringLiteral("公司名称"), Company);
    v.set(QStringLiteral("送货备注"), QStringLiteral("货物请当面点清，如有质量问题请于七日内提出，逾期恕不负责。"));
    v.set(QStringLiteral("联色说明"), QStringLiteral("①白存根②红客户③黄回单"));
    v.set(QStringLiteral("件数"), 3);
    v.set(QStringLiteral("月结"), QStringLiteral("√"));
    v.set(QStringLiteral("上次欠款"), 100.0);
    v.set(QStringLiteral("累计欠款"), 170.0);
    v.set(QStringLiteral("对账备注"), QStringLiteral("如：请贵司确认并于当月15号前签字回传，逾期作为默认。"));
    v.set(QStringLiteral("开始时间"), QStringLiteral("2024-01-01"));
    v.set(QStringLiteral("截止时间"), QStringLiteral("2024-01-31"));
    v.set(QStringLiteral("制单人"), QStringLiteral("张晓梅"));
    engine.setJobTime(QDateTime(QDate(2024, 1, 15), QTime(10, 0)));
}

QStringList ExpectedTexts(const Shipped& s)
{
    switch (s.kind) {
    case Shipped::Note:
        if (s.id == 73) // every caption and the data in traditional characters
            return {"廣州市恆達五金製品有限公司", "送", "單號", NoteNo, "鍍鋅角碼", "123.45", "壹佰貳拾叄元肆角伍分"};
        return {Company, NoteNo, "镀锌角码", "123.45", "壹佰贰拾叁元肆角伍分", "佛山市南海区利达装饰材料有限公司"};
    case Shipped::Statement:
        return {Company, "镀锌角码", "XSD-20240112-0002", "123.45", "壹佰贰拾叁元肆角伍分", "2024-01-31"};
    case Shipped::List:
        break;
    }
    const QHash<QString, QStringList> lists = {
        {"C001", {"客户资料列表", "东莞市鑫源五金店", "13580012345"}},
        {"B001", {"客户报价列表", "东莞市鑫源五金店", "12.15"}},
        {"P001", {"产品资料列表", "镀锌角码", "6901234567892"}},
        {"S001", {"系统日志", "192.168.1.20", "OFFICE-PC"}},
        {"D001", {"短信常用语", "节日问候", "张晓梅"}},
        {"E001", {"短信发送记录", "13922881234", "OFFICE-PC"}},
        {"R001", {"客户销售报表", "东莞市鑫源五金店", "123.45"}},
        {"R002", {"产品销售报表", "镀锌角码", "123.45"}},
        {"R003", {"业务员业绩报表", "王建", "2%", "2.47"}},
        {"R004", {"单据列表", NoteNo, "123.45"}},
        {"R005", {"送货车号汇总表", "粤A·3K628", "123.45"}},
        {"R006", {"客户年度汇总表", "东莞市鑫源五金店", "十二月", "123.45"}},
        {"R007", {"业务员年度汇总表", "王建", "十二月", "123.45"}},
        {"R008", {"每日利润汇总表", "2024-01-05", "123.45"}},
        {"R009", {"每月利润汇总表", "2024年01月", "123.45"}},
        {"R010", {"客户送货状况查询", "东莞市鑫源五金店", "2024-01-05"}},
        {"R011", {"单据状态汇总表", "未打印", "123.45"}},
        {"T001", {"客户销售报表(图形)", "东莞市鑫源五金店", "123.45"}},
        {"T002", {"产品销售报表(图形)", "镀锌角码", "123.45"}},
        {"T003", {"业务员业绩报表(图形)", "王建", "123.45"}},
        {"T004", {"送货车号汇总表(图形)", "粤A·3K628", "123.45"}},
        {"T005", {"每日利润汇总表(图形)", "2024-01-05", "123.45"}},
        {"T006", {"每月利润汇总表(图形)", "2024年01月", "123.45"}},
    };
    return lists.value(s.code);
}

TEST(ShippedTemplates, EachRendersItsFixtureWithoutWarnings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Shipped& s : AllShipped()) {
        SCOPED_TRACE(s.label.toStdString());
        auto report = LoadShipped(s);
        ASSERT_TRUE(report);
        ReportEngine engine;
        AddFixture(engine);
        engine.setTemplate(std::move(report));
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QString error;
        ASSERT_TRUE(engine.exportPdf(pdf, &error)) << error.toStdString();
        EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join(u'\n').toStdString();

        // Words, not layout: a text broken over two lines of a cell still counts.
        const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).remove(u' ');
        for (const QString& expected : ExpectedTexts(s))
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

TEST(ShippedTemplates, TraditionalTemplatePrintsNoSimplifiedCaption)
{
    const QList<Shipped> all = AllShipped();
    const Shipped traditional = *std::find_if(all.cbegin(), all.cend(), [](const Shipped& s) { return s.id == 73; });
    auto report = LoadShipped(traditional);
    ASSERT_TRUE(report);
    // Characters whose traditional form differs; a caption left simplified shows one of them.
    const QString simplified = QStringLiteral("货单号户称联电话额计写说签页数价码备注规");
    report->forEachObject([&](ReportObject& object) {
        auto* text = dynamic_cast<TextObject*>(&object);
        if (!text)
            return;
        // Only the literal parts: what sits in brackets is data or a variable name.
        QString literal;
        int depth = 0;
        for (const QChar c : text->text) {
            if (c == u'[')
                ++depth;
            else if (c == u']')
                --depth;
            else if (depth == 0)
                literal += c;
        }
        for (const QChar c : simplified)
            EXPECT_FALSE(literal.contains(c)) << object.name().toStdString() << ": " << text->text.toStdString();
    });
}

// The objects the printing code looks up by name, and where the shipped
// templates carry the optional ones.
TEST(ShippedTemplates, CarryTheNamedObjects)
{
    const QStringList everyNote = {"Memo1", "Overlay", "Qty", "Price", "Money", "SumMoneyN", "SumMoneyC",
                                   "UserName", "DetailNotes", "FBillNo"};
    const QStringList everyStatement = {"Memo1", "Qty", "Price", "Money", "SumMoneyN", "SumMoneyC"};
    const QHash<int, QStringList> optional = {
        {65, {"BarCode", "TheHK"}},
        {69, {"TheHK", "TheSK"}},
        {70, {"BarCode", "SumMoneyN1", "SumMoneyC1"}},
        {72, {"BarCode", "TheHK", "TheSK"}},
    };
    const QStringList allOptional = {"BarCode", "TheHK", "TheSK", "SumMoneyN1", "SumMoneyC1"};
    for (const Shipped& s : AllShipped()) {
        if (s.kind == Shipped::List)
            continue;
        SCOPED_TRACE(s.label.toStdString());
        auto report = LoadShipped(s);
        ASSERT_TRUE(report);
        for (const QString& name : s.kind == Shipped::Note ? everyNote : everyStatement)
            EXPECT_TRUE(report->findObject(name)) << name.toStdString();
        for (const QString& name : allOptional)
            EXPECT_EQ(report->findObject(name) != nullptr, optional.value(s.id).contains(name)) << name.toStdString();

        // The title sits on Page1 where the title rule leaves it alone: no
        // move, no growth, no font change when the program puts the company in.
        auto* title = report->findObjectAs<TextObject>(QStringLiteral("Memo1"));
        ASSERT_TRUE(title);
        EXPECT_EQ(report->bandOf(title), report->findPage(QStringLiteral("Page1"))->bands().front().get());
        EXPECT_EQ(title->text, s.id == 73 ? QStringLiteral("[DGBToBig5([公司名称])]") : QStringLiteral("[公司名称]"));
        EXPECT_LE(MmToScreenPixels(title->left()), 500);
        EXPECT_GE(MmToScreenPixels(title->width()), 150);
        EXPECT_GE(MmToScreenPixels(title->height()), 24);
        EXPECT_GE(title->fontSize, 9);
        EXPECT_EQ(title->fontColor, QColor(Qt::black));

        if (s.kind == Shipped::Note) {
            auto* number = report->findObjectAs<TextObject>(QStringLiteral("FBillNo"));
            ASSERT_TRUE(number);
            EXPECT_TRUE(number->text.contains(QStringLiteral("[FSaleXSD.XSReport.\"code\"]")));
            auto* overlay = report->findObject(QStringLiteral("Overlay"));
            EXPECT_EQ(report->bandOf(overlay)->kind, BandKind::Overlay);
            EXPECT_TRUE(report->findObjectAs<TextObject>(QStringLiteral("DetailNotes"))->text.contains(QStringLiteral("[送货备注]")));
        }
    }
}

// What the eye checks on a printed form, checked over the template model:
// every object inside the printable area of its page and inside its band, no
// two texts of a band on top of each other, every fixed caption fits its
// box, and a full form (its lines filled up) fits one sheet.
TEST(ShippedTemplates, LayoutStaysInsideThePaperWithoutOverlaps)
{
    constexpr double Tolerance = 0.05;
    for (const Shipped& s : AllShipped()) {
        SCOPED_TRACE(s.label.toStdString());
        auto report = LoadShipped(s);
        ASSERT_TRUE(report);
        for (const auto& page : report->pages()) {
            const QSizeF size = page->pageSize();
            const double width = size.width() - page->marginLeft - page->marginRight;
            const double height = size.height() - page->marginTop - page->marginBottom;
            double fixedHeight = 0;
            for (const auto& band : page->bands()) {
                const double bandHeight = band->kind == BandKind::Overlay ? height : band->height;
                if (band->kind != BandKind::Overlay)
                    fixedHeight += band->height * std::max(1, band->kind == BandKind::MasterData ? band->fillToRows : 1);
                std::vector<const TextObject*> texts;
                for (const auto& object : band->objects()) {
                    const QRectF r = object->rect();
                    const std::string where = (band->name + u' ' + object->name()).toStdString();
                    EXPECT_GE(r.left(), -Tolerance) << where;
                    EXPECT_LE(r.right(), width + Tolerance) << where;
                    EXPECT_GE(r.top(), -Tolerance) << where;
                    EXPECT_LE(r.bottom(), bandHeight + Tolerance) << where;
                    auto* text = dynamic_cast<const TextObject*>(object.get());
                    if (!text)
                        continue;
                    for (const TextObject* other : texts) {
                        const QRectF both = r.intersected(other->rect());
                        EXPECT_FALSE(both.width() > Tolerance && both.height() > Tolerance)
                            << where << " overlaps " << other->name().toStdString();
                    }
                    texts.push_back(text);
                    if (!text->text.contains(u'[')) {
                        const bool turned = text->rotation % 180 != 0;
                        const double boxWidth = turned ? r.height() : r.width();
                        const double boxHeight = turned ? r.width() : r.height();
                        const QSizeF needed = PagePainter::measureText(
                            text->text, PageFont{text->fontFamily, text->fontSize, text->fontBold}, boxWidth,
                            text->wordWrap);
                        EXPECT_LE(needed.height(), boxHeight + Tolerance) << where << " cut: " << text->text.toStdString();
                        EXPECT_LE(needed.width(), boxWidth + Tolerance) << where << " cut: " << text->text.toStdString();
                    }
                }
            }
            if (s.kind == Shipped::Note) {
                EXPECT_LE(fixedHeight, height + Tolerance) << "a full form runs over the sheet";
            }
        }
    }
}

// The statistics hand their rows over under the view's own name
// ("fhrbb_kh"); the printed list still counts and sums them in its 合计 row.
TEST(ShippedTemplates, StatisticsListsPrintTheTotalsOfTheirGrid)
{
    const Shipped s = [] {
        for (const Shipped& t : AllShipped())
            if (t.code == QLatin1String("R001"))
                return t;
        return Shipped{};
    }();
    auto report = LoadShipped(s);
    ASSERT_TRUE(report);
    ReportEngine engine;
    engine.setTemplate(std::move(report));
    engine.setDataset(std::make_unique<MemoryDataset>(
        QStringLiteral("fhrbb_kh"), QStringList{"clientcode", "clientname", "zdd", "zje", "zcb", "zlr"},
        QList<QVariantList>{{"KH0008", "东莞市鑫源五金店", 70, 1283000.0, 1000000.0, 283000.0},
                            {"KH0009", "佛山市利达装饰", 3, 836.32, 500.0, 336.32}}));
    PageCollector pages;
    ASSERT_TRUE(engine.preparePages(pages));
    QStringList summary;
    for (const PagePrimitive& item : pages.pages.back().items)
        if (item.objectName.startsWith(u'S') && item.objectName.size() == 2)
            summary << item.text;
    EXPECT_TRUE(summary.contains(QStringLiteral("共2条"))) << summary.join(u'|').toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("73"))) << summary.join(u'|').toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("1,283,836.32"))) << summary.join(u'|').toStdString();
}

// Values longer than their boxes on every shipped note and statement: a
// contact without a break point, a name that breaks only at its space, codes
// and specifications wider than their cells. Every character comes back from
// the PDF's text, in the order drawn.
TEST(ShippedTemplates, EveryFieldPrintsWholeHoweverLong)
{
    const QHash<QString, QString> longValues = {
        {"contactman", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
        {"clientname", "Alexander Montgomery-Smith"},
        {"tel", "0757-86281234-8888-6666"},
        {"address", "佛山市南海区桂城街道南海大道北68号富华广场A座二十三楼2301室仓库收"},
        {"itemcode", "SPEC1234567890"},
        {"spec", "48mm×100m"},
        {"color", "透明加厚高粘型"},
        {"unit", "卷/箱"},
    };
    for (const Shipped& s : AllShipped()) {
        if (s.kind == Shipped::List)
            continue;
        SCOPED_TRACE(s.label.toStdString());
        auto report = LoadShipped(s);
        ASSERT_TRUE(report);
        const QByteArray source = readShippedFile(s.resource);
        ReportEngine engine;
        AddFixture(engine);
        for (const QString& name : {QStringLiteral("FSaleXSD.XSReport"), QStringLiteral("FSaleXSD_Report.DZReport")}) {
            const auto plain = NoteLines(name, name.contains(u'_'));
            auto data = std::make_unique<MemoryDataset>(name, plain->fieldNames());
            for (bool ok = plain->first(); ok; ok = plain->next()) {
                QVariantList values;
                for (const QString& field : plain->fieldNames())
                    values << (longValues.contains(field) ? QVariant(longValues.value(field)) : plain->value(field));
                data->appendRow(values);
            }
            engine.setDataset(std::move(data));
        }
        engine.setTemplate(std::move(report));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
        ASSERT_TRUE(engine.exportPdf(pdf));
        const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
                                 .remove(QRegularExpression(QStringLiteral("\\s")));
        for (auto it = longValues.cbegin(); it != longValues.cend(); ++it) {
            if (!source.contains("\"" + it.key().toUtf8() + "\""))
                continue;
            QString value = it.value();
            value.remove(u' ');
            // The traditional form prints Chinese converted.
            if (s.id == 73 && value.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
                continue;
            EXPECT_TRUE(text.contains(value)) << it.key().toStdString() << ": " << value.toStdString() << "\n"
                                              << text.toStdString();
        }
    }
}

// A product name of 60 characters shrinks in the cell of a form with room
// for two lines and prints whole without a mark; in a cell of one line at the
// smallest size it is drawn at that size and marked.
TEST(ShippedTemplates, ALongProductNameShrinksToFitItsCell)
{
    const QString name = QStringLiteral("304不锈钢内六角圆柱头螺丝M8×60mm全牙GB70.1镀镍加硬款DIN912-A2-70（每盒100只装）黑色带垫片");
    ASSERT_EQ(name.size(), 60);
    const QList<Shipped> all = AllShipped();
    struct Case {
        int id;
        bool fits;
    };
    for (const Case c : {Case{64, true}, Case{71, false}}) {
        SCOPED_TRACE(c.id);
        const Shipped s = *std::find_if(all.cbegin(), all.cend(), [&](const Shipped& t) { return t.id == c.id; });
        auto report = LoadShipped(s);
        ASSERT_TRUE(report);
        const auto* cell = report->findObjectAs<TextObject>(QStringLiteral("DItemName"));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->shrinkToFit);
        EXPECT_EQ(cell->minFontSize, 6);
        ReportEngine engine;
        AddFixture(engine);
        engine.setDataset(NoteLines(QStringLiteral("FSaleXSD.XSReport"), false, name));
        engine.setTemplate(std::move(report));
        PageCollector pages;
        ASSERT_TRUE(engine.preparePages(pages));
        const PagePrimitive* drawn = nullptr;
        for (const PagePrimitive* item : Items(pages.pages.at(0), QStringLiteral("DItemName")))
            if (item->text.contains(name))
                drawn = item;
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->overflowed, !c.fits);
        EXPECT_GE(drawn->font.pointSize, 6);
        EXPECT_LT(drawn->font.pointSize, 8);
        if (!c.fits) {
            EXPECT_EQ(drawn->font.pointSize, 6);
            continue;
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
        ASSERT_TRUE(engine.exportPdf(pdf));
        const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                                 .remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(name)) << text.toStdString();
    }
}

} // namespace

namespace {

// One random change to a template's JSON: the damage a bad file, a careless
// hand edit or a hostile author could do.
class TemplateMutator {
public:
    explicit TemplateMutator(quint32 seed) : m_random(seed) {}

    QByteArray mutate(const QByteArray& json)
    {
        switch (pick(5)) {
        case 0: // cut anywhere
            return json.left(pick(int(json.size())));
        case 1: { // a key written twice, the second with another value
            const int at = json.indexOf('{', pick(int(json.size())));
            if (at < 0)
                return json;
            QByteArray copy = json;
            return copy.insert(at + 1, "\"" + randomKey() + "\": " + extremeNumber() + ", ");
        }
        default:
            break;
        }
        QJsonDocument doc = QJsonDocument::fromJson(json);
        QJsonValue root = doc.object();
        const int kind = pick(3);
        root = walk(root, kind);
        return QJsonDocument(root.toObject()).toJson(QJsonDocument::Compact);
    }

private:
    int pick(int n) { return n <= 0 ? 0 : int(m_random() % quint32(n)); }

    QByteArray randomKey()
    {
        static const char* keys[] = {"height", "fillToRows", "paperWidth", "paperHeight", "fontSize", "left",
                                     "width", "marginTop", "marginBottom", "rotation", "borderWidth", "top"};
        return keys[pick(int(std::size(keys)))];
    }
    QByteArray extremeNumber()
    {
        static const char* numbers[] = {"0", "-1", "1e308", "-1e308", "2147483647", "-2147483648", "1e-300",
                                        "999", "1000", "100000", "0.0001"};
        return numbers[pick(int(std::size(numbers)))];
    }
    QString deepText()
    {
        switch (pick(4)) {
        case 0: return QStringLiteral("[") + QStringLiteral("(").repeated(10000) + u'1' + QStringLiteral(")").repeated(10000) + u']';
        case 1: return QStringLiteral("[") + QStringLiteral("1+").repeated(60000) + QStringLiteral("1]");
        case 2: return QStringLiteral("[").repeated(5000) + QStringLiteral("1") + QStringLiteral("]").repeated(5000);
        default: return QStringLiteral("[IIF(") + QStringLiteral("NOT ").repeated(3000) + QStringLiteral("1, 'a', 'b')]");
        }
    }

    // Walks down to one random element and changes it: 0 deletes a key, 1 sets
    // an extreme number, 2 puts deep nesting into a text.
    QJsonValue walk(const QJsonValue& value, int kind)
    {
        if (value.isArray()) {
            QJsonArray array = value.toArray();
            if (array.isEmpty())
                return array;
            const int i = pick(int(array.size()));
            if (pick(6) == 0) { // duplicate an element (an object, a band, a page)
                array.insert(i, array.at(i));
                return array;
            }
            array[i] = walk(array.at(i), kind);
            return array;
        }
        if (!value.isObject())
            return value;
        QJsonObject object = value.toObject();
        const QStringList keys = object.keys();
        if (keys.isEmpty())
            return object;
        const QString key = keys.at(pick(int(keys.size())));
        const QJsonValue child = object.value(key);
        if ((child.isArray() || child.isObject()) && pick(4) != 0) {
            object.insert(key, walk(child, kind));
            return object;
        }
        switch (kind) {
        case 0: object.remove(key); break;
        case 1: object.insert(QString::fromLatin1(randomKey()), QString::fromLatin1(extremeNumber()).toDouble()); break;
        default: object.insert(child.isString() ? key : QStringLiteral("text"), deepText()); break;
        }
        return object;
    }

    std::mt19937 m_random;
};

} // namespace

// Damaged copies of every shipped template go through load, fill and PDF:
// each is refused with a message or prints; none crashes or runs on. The run
// is bounded in time, and its seed is printed so a failure can be repeated.
TEST(ShippedTemplates, MutatedCopiesAreRefusedOrPrintedNeverCrashOrHang)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<Shipped> all = AllShipped();
    QList<QByteArray> sources;
    for (const Shipped& s : all)
        sources.append(readShippedFile(s.resource));
    const quint32 seed = qEnvironmentVariableIsSet("QM_MUTATION_SEED")
        ? quint32(qEnvironmentVariableIntValue("QM_MUTATION_SEED"))
        : quint32(QDateTime::currentMSecsSinceEpoch());
    SCOPED_TRACE("QM_MUTATION_SEED=" + std::to_string(seed));
    std::cerr << "template mutations: QM_MUTATION_SEED=" << seed << std::endl; // to repeat a crash
    TemplateMutator mutator(seed);
    QElapsedTimer clock;
    clock.start();
    int refused = 0;
    int printed = 0;
    for (int round = 0; clock.elapsed() < 4000 || round < int(sources.size()); ++round) {
        const int which = round % int(sources.size());
        QByteArray data = sources.at(which);
        for (int changes = 1 + round % 3; changes > 0; --changes)
            data = mutator.mutate(data);
        QString error;
        std::unique_ptr<ReportTemplate> report = ReportTemplate::load(data, &error);
        if (!report) {
            EXPECT_FALSE(error.isEmpty()) << all.at(which).label.toStdString();
            ++refused;
            continue;
        }
        ReportEngine engine;
        AddFixture(engine);
        engine.setTemplate(std::move(report));
        if (!engine.exportPdf(dir.filePath(QStringLiteral("m.pdf")), &error)) {
            EXPECT_FALSE(error.isEmpty()) << all.at(which).label.toStdString();
        }
        ++printed;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(printed, 0);
    RecordProperty("refused", refused);
    RecordProperty("printed", printed);
}

// Continuous forms go by the inch, and the sheet goes out as the printer
// feeds it: 241 wide, 139.7 (5.5 in) or 93.13 (3⅔ in) long, upright.
TEST(ShippedTemplates, NoteTemplatesAreInchExactUprightForms)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Shipped& s : AllShipped()) {
        if (s.kind != Shipped::Note)
            continue;
        SCOPED_TRACE(s.label.toStdString());
        auto report = LoadShipped(s);
        ASSERT_TRUE(report);
        const ReportPage& page = *report->pages().front();
        EXPECT_EQ(page.orientation, Orientation::Portrait);
        EXPECT_DOUBLE_EQ(page.paperWidth, 241);
        EXPECT_DOUBLE_EQ(page.paperHeight, s.id == 71 ? 93.13 : 139.7);
        EXPECT_GE(FindPaperSize(page.paperWidth, page.paperHeight), 0);

        ReportEngine engine;
        AddFixture(engine);
        engine.setTemplate(std::move(report));
        const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
        ASSERT_TRUE(engine.exportPdf(pdf));
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        // A PDF page box is held in whole points: 241 mm is 683 pt (240.95 mm).
        const QString expected = s.id == 71 ? QStringLiteral("683 x 264") : QStringLiteral("683 x 396");
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + expected + QStringLiteral(" pts"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page rot:\\s+0\\b")))) << info.toStdString();
    }
}
