// Opens every window of the program on the demo data and saves a picture of
// each into build/gallery/<class>.png, to look at as an operator would.
#include "app/AppWindows.h"
#include "app/TFMain.h"
#include "app/TFrmAbout.h"
#include "security/LoginService.h"
#include "maintenance/CompanyInfo.h"
#include "maintenance/DemoData.h"
#include "maintenance/ui/TFrmCompanyInfo.h"
#include "masterdata/ui/TFClient.h"
#include "masterdata/ui/TFProduct.h"
#include "masterdata/ui/TFrmCustomerSelect.h"
#include "masterdata/ui/TFrmProductTypeBatch.h"
#include "masterdata/ui/TFrmShowPicture.h"
#include "masterdata/ui/TFrmSelectClient.h"
#include "masterdata/ui/TFrmSelectProduct.h"
#include "notes/ui/TFSaleXSD.h"
#include "notes/ui/TFrmGoodsOrderInfo.h"
#include "notes/ui/TFrmOldPriceSelect.h"
#include "notes/ui/TFrmSaleFindSelect.h"
#include "printing/ui/NotePrinting.h"
#include "printing/ui/PrinterCalibrationDialog.h"
#include "printing/ui/TFrmBatchPrint.h"
#include "printing/ui/TFrmReport.h"
#include "printing/ui/TFrmSelectReport.h"
#include "report/ui/ReportPreview.h"
#include "store/DataStore.h"
#include "security/ui/TFrmChangePWD.h"
#include "security/ui/TFrmLogProperty.h"
#include "security/ui/TFrmLogin.h"
#include "security/ui/TFrmSysEvent.h"
#include "security/ui/TFrmSysLock.h"
#include "masterdata/ui/NameListWindow.h"
#include "maintenance/ui/MaintenanceWindows.h"
#include "maintenance/ui/TFrmSysInfo.h"
#include "desk/ui/LookupWindows.h"
#include "desk/ui/TFrmCalendar.h"
#include "exchange/ui/TFrmMasterImport.h"
#include "notes/ui/NoteBatchWindows.h"
#include "store/Database.h"
#include "security/ui/TFrmUser.h"
#include "security/ui/TFrmUserRight.h"
#include "GalleryFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QLineEdit>
#include <QTest>

using namespace qm;

namespace {

// A note with no lines for the product picker to add to.
struct GalleryNote : ProductPickerTarget {
    QString customer;
    QString customerCode() const override { return customer; }
    bool containsProduct(const QString&) const override { return false; }
    void removeProduct(const QString&) override {}
    std::optional<PickRefusal> appendProduct(const PickedProduct&) override { return std::nullopt; }
};

class GalleryTest : public test::GalleryFixture {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        prepareGallery(60);
        for (int i = 0; i < 12; ++i)
            services->writeLog(i % 3 ? QStringLiteral("进入") : QStringLiteral("新增"),
                               i % 3 ? QStringLiteral("送货开单") : QStringLiteral("送货开单 单据编号：XSD-20261213-000%1").arg(i));
    }
};

TEST_P(GalleryTest, EveryWindow)
{
    auto* main = new TFMain(*services);
    main->applyLogin(LoginService::sessionEffects(*services));
    main->setCloseWithoutAsking(true);
    snap(main, "TFMain", QSize(1280, 800));

    snap(new TFrmAbout, "TFrmAbout");
    snap(new TFrmLogin(*services), "TFrmLogin");
    snap(new TFrmChangePWD(*services), "TFrmChangePWD");
    snap(new TFrmUser(*services), "TFrmUser", QSize(900, 560));
    snap(new TFrmProductType(*services), "TFrmProductType", QSize(520, 480));
    snap(new TFrmOptions(*services), "TFrmOptions", QSize(620, 480));
    snap(new TFrmUserRight(*services), "TFrmUserRight", QSize(900, 600));
    auto* log = new TFrmSysEvent(*services);
    log->resize(1000, 560);
    log->show();
    // The detail of the newest log line, over its viewer.
    snap(new TFrmLogProperty(*log, prompter, log), "TFrmLogProperty");
    snap(log, "TFrmSysEvent", QSize(1000, 560));
    auto* lock = new TFrmSysLock(*services);
    snap(lock, "TFrmSysLock", QSize(1024, 700));
    GalleryNote note;
    note.customer = store->main().scalar(QStringLiteral("SELECT code FROM Client ORDER BY code LIMIT 1")).toString();
    snap(new TFrmSelectProduct(*services, note), "TFrmSelectProduct");
    snap(new TFrmSelectClient(*services), "TFrmSelectClient");
    snap(new TFrmCustomerSelect(*services), "TFrmCustomerSelect");
    snap(new TFClient(*services), "TFClient", QSize(1100, 720));
    {
        // The first product with its picture, as the preview shows it.
        QPixmap picture(400, 260);
        picture.fill(QColor(0x3a, 0x7b, 0xd5));
        const QString file = QDir::temp().filePath(QStringLiteral("quillmark-gallery-picture.png"));
        picture.save(file);
        store->main().exec(QStringLiteral("UPDATE ItemCode SET PicPath = ? WHERE code = (SELECT MIN(code) FROM ItemCode)"),
                           {file});
        snap(new TFProduct(*services), "TFProduct", QSize(1100, 720));
        TFProduct owner(*services);
        snap(new TFrmProductTypeBatch(*services, owner), "TFrmProductTypeBatch");
        snap(new TFrmShowPicture(file), "TFrmShowPicture", QSize(640, 480));
    }

    {
        // The firm's record with a logo and a seal, as JPEG files hold them.
        auto jpeg = [](int side, const QColor& colour, const QString& text) {
            QImage image(side, side, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(colour, side / 25.0));
            painter.drawEllipse(image.rect().adjusted(side / 12, side / 12, -side / 12, -side / 12));
            painter.setFont(QFont(QApplication::font().family(), side / 8));
            painter.drawText(image.rect(), Qt::AlignCenter, text);
            painter.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPG");
            return bytes;
        };
        CompanyInfo info(*store);
        CompanyRecord company = info.load();
        company.texts = {{"CPName", "杭州新星五金贸易有限公司"}, {"CPEName", "Hangzhou Xinxing Hardware Trading Co., Ltd."},
                         {"OTAddr", "杭州市拱墅区湖墅南路 188 号"}, {"CPAddr", "杭州市拱墅区莫干山路 1418 号 6 楼"},
                         {"CPTel", "0571-88886666"}, {"Homepage", "www.xinxing-hardware.cn"},
                         {"CPBank", "中国工商银行杭州湖墅支行"}, {"CPFax", "0571-88886667"},
                         {"CPBankAccount", "1202 0211 0900 1234 567"}, {"EmailAddr", "sales@xinxing-hardware.cn"},
                         {"CPTaxAccount", "91330105MA2XXXXX1K"}, {"MobilePhone", "13905711234"},
                         {"QQNumber", "800012345"}, {"Master", "陈志远"}};
        company.logo = jpeg(100, QColor(0x1f, 0x5f, 0xb0), QStringLiteral("新星"));
        company.seal = jpeg(150, QColor(0xd0, 0x20, 0x20), QStringLiteral("专用章"));
        info.save(company);
        snap(new TFrmCompanyInfo(*services), "TFrmCompanyInfo");
    }

    // The note window in both modes: browsing the demo notes, and a new note.
    auto* notes = new TFSaleXSD(*services);
    snap(notes, "TFSaleXSD", QSize(1366, 768));
    auto* writing = new TFSaleXSD(*services);
    writing->resize(1366, 768);
    writing->show();
    writing->newNote();
    writing->typeIntoLine(QStringLiteral("itemcode"),
                          store->main().scalar(QStringLiteral("SELECT code FROM itemcode ORDER BY code LIMIT 1")));
    writing->typeIntoLine(QStringLiteral("countt"), 12);
    prompter.answers = {Prompter::Answer::No};
    snap(writing, "TFSaleXSD-new", QSize(1366, 768));
    snap(new TFrmGoodsOrderInfo(*services), "TFrmGoodsOrderInfo");
    {
        PrinterCalibrationDialog::Options options;
        options.printerNames = [] { return QStringList{QStringLiteral("Epson-LQ-630K")}; };
        snap(new PrinterCalibrationDialog(*services, options), "PrinterCalibrationDialog");
    }
    // The system parameters, one picture a tab.
    for (int tab = 0; tab < 6; ++tab) {
        auto* parameters = new TFrmSysInfo(*services);
        parameters->tabs()->setCurrentIndex(tab);
        snap(parameters, QStringLiteral("TFrmSysInfo-%1").arg(tab + 1));
    }
    snap(new TFrmBackupData(*services), "TFrmBackupData");
    snap(new TFrmDataRestore(*services, [](const QString&) {}), "TFrmDataRestore");
    snap(new TFrmSysinitialize(*services), "TFrmSysinitialize");
    snap(new TFrmPostCodeQuery(*services, store->openReferenceDatabase()), "TFrmPostCodeQuery");
    snap(new TFrmCalendar, "TFrmCalendar");
    {
        auto* card = new TFrmIDCardQuery(*services, store->openReferenceDatabase());
        card->numberBox()->setText(QStringLiteral("11010519491231002X"));
        card->query();
        snap(card, "TFrmIDCardQuery");
    }
    snap(new TFrmMasterImport(*services, ImportTarget::Products), "TFrmProductImport");
    snap(new TFrmFinalGoodsBatch(*services, {}, true, QStringLiteral("送货开单")), "TFrmFinalGoodsBatch");
    {
        auto* back = new TFrmBatchBack(*services);
        back->numberBox()->setText(
            store->main().scalar(QStringLiteral("SELECT code FROM Xsfh WHERE COALESCE(sh, 0) = 0 LIMIT 1")).toString());
        back->takeNumber();
        snap(back, "TFrmBatchBack");
    }
    const QString product = store->main().scalar(QStringLiteral("SELECT itemcode FROM xsfh_content LIMIT 1")).toString();
    snap(new TFrmOldPriceSelect(*services, product, note.customer), "TFrmOldPriceSelect");

    // The template chooser over the shipped delivery-note templates.
    QDir().mkpath(store->folder().configFolder());
    DataStore::openTemplateDatabase(store->templateDatabasePath());
    NotePrinting printing(*services);
    snap(new TFrmSelectReport(printing, QStringLiteral("A"), true), "TFrmSelectReport");
    {
        const QString first = store->main().scalar(QStringLiteral("SELECT MIN(code) FROM Xsfh")).toString();
        snap(new TFrmBatchPrint(printing, first, {}), "TFrmBatchPrint");
        QLineEdit box;
        snap(new TFrmSaleFindSelect(*services, 3, &box), "TFrmSaleFindSelect");
    }
    snap(new TFrmReport(*services, &printing), "TFrmReport");

    // The preview of the newest demo note through the default template, as F10 shows it.
    QList<report::ReportPreview*> previews;
    printing.setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });
    auto* browsing = new TFSaleXSD(*services);
    browsing->setPrintCommands(&printing);
    browsing->resize(1366, 768);
    browsing->show();
    browsing->action(QStringLiteral("act_yl"))->trigger();
    EXPECT_EQ(previews.size(), 1);
    if (previews.size() == 1)
        snap(previews[0], "ReportPreview", QSize(1280, 800));
    QPointer<TFSaleXSD> browsingGuard(browsing);
    browsing->close();
    if (browsingGuard && !browsing->testAttribute(Qt::WA_DeleteOnClose))
        delete browsing;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Demo, GalleryTest, ::testing::Values(Engine::SQLite), test::engineName);
