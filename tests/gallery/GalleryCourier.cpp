// Pictures of the courier-bill window and the tracking window on the demo
// data, beside the other windows' in build/gallery.
#include "courier/CourierBillStore.h"
#include "courier/CourierPrintData.h"
#include "courier/ui/CourierCommands.h"
#include "courier/ui/TFrmExpressReport.h"
#include "courier/ui/TFrmExpressTrack.h"
#include "maintenance/DemoData.h"
#include "printing/NotePrintData.h"
#include "printing/ui/NotePrinting.h"
#include "report/ReportDataset.h"
#include "report/ReportEngine.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "GalleryFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;

namespace {

class GalleryCourier : public test::GalleryFixture {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        prepareGallery(20);
    }
};

TEST_P(GalleryCourier, CourierWindows)
{
    Database& db = store->main();
    const QString code = db.scalar(QStringLiteral("SELECT a.code FROM Xsfh a WHERE EXISTS (SELECT 1 FROM Xsfh_Content b "
                                                  "WHERE b.mainform = a.code) ORDER BY a.code"))
                             .toString();
    ASSERT_FALSE(code.isEmpty());
    db.exec(QStringLiteral("UPDATE Xsfh SET postname = '顺丰速运', ExpressNo = 'SF1402365789' WHERE code = ?"), {code});
    db.exec(QStringLiteral("UPDATE tReportInfo SET A_Memo = '蓝色三联单' WHERE A_Code = '1'"));
    const auto request = NotePrintData::requestForStoredNote(db, code, QStringLiteral("送货开单"));
    ASSERT_TRUE(request);

    NotePrinting printing(*services);
    CourierCommands courier(printing);
    courier.setReportRunner([this](TFrmExpressReport& w) { picture(w, QStringLiteral("TFrmExpressReport")); });
    courier.setTrackRunner([this](TFrmExpressTrack& w) { picture(w, QStringLiteral("TFrmExpressTrack")); });
    courier.run(nullptr, NotePrintCommands::Command::CourierPrint, *request, nullptr);
    courier.run(nullptr, NotePrintCommands::Command::TrackShipment, *request, nullptr);
    EXPECT_TRUE(QFile::exists(QStringLiteral(QM_GALLERY_DIR "/TFrmExpressReport.png")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(QM_GALLERY_DIR "/TFrmExpressTrack.png")));

    // Each shipped bill as it prints on its waybill, filled for that note.
    for (const ListTemplateRow& bill : CourierBillStore(db).rows()) {
        report::ReportEngine engine;
        NotePrintData note(db);
        NotePrintData::setSessionVariables(engine.variables(), db);
        ASSERT_FALSE(note.prepare(*request, engine.variables()));
        CourierPrintData data;
        data.prepare(db, code, request->header.text(QStringLiteral("clientcode")), engine.variables());
        ASSERT_TRUE(engine.loadTemplate(bill.content));
        note.attachTo(engine);
        for (report::ReportDataset* d : data.datasets())
            engine.setDataset(d);
        QTemporaryDir dir;
        QStringList files;
        ASSERT_TRUE(engine.exportPng(dir.path(), 100, &files));
        ASSERT_FALSE(files.isEmpty());
        const QString name = QStringLiteral("courier-bill-%1.png").arg(bill.id);
        QFile::remove(QStringLiteral(QM_GALLERY_DIR) + QLatin1Char('/') + name);
        EXPECT_TRUE(QFile::copy(files.first(), QStringLiteral(QM_GALLERY_DIR) + QLatin1Char('/') + name));
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, GalleryCourier, ::testing::Values(Engine::SQLite), test::engineName);

} // namespace
