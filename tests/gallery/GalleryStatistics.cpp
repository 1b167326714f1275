// Pictures of the statistics window on each of its views, over the demo
// data, into build/gallery/TFSaleXSD_Report-<n>.png.
#include "maintenance/DemoData.h"
#include "statistics/ui/TFSaleXSD_Report.h"
#include "store/DataStore.h"
#include "GalleryFixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace qm;

namespace {

class GalleryStatistics : public test::GalleryFixture {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        prepareGallery(400);
    }
};

TEST_P(GalleryStatistics, EveryView)
{
    TFSaleXSD_Report window(*services);
    window.setWindowTitle(QStringLiteral("送货报表"));
    window.resize(1366, 800);
    window.show();
    window.waitForSummaries();
    for (StatView view : AllStatViews()) {
        window.showView(view);
        window.waitForSummaries();
        QTest::qWait(50);
        const QString file = QStringLiteral(QM_GALLERY_DIR "/TFSaleXSD_Report-%1.png").arg(int(view) + 1);
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    }
    window.close();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Demo, GalleryStatistics, ::testing::Values(Engine::SQLite), test::engineName);
