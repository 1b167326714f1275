// Pictures of the batch windows on the demo data: blank forms, the batch of
// statements and their previews, into build/gallery/<class>.png.
#include "maintenance/DemoData.h"
#include "notes/NotePeriod.h"
#include "printing/ui/NotePrinting.h"
#include "printing/ui/TFrmBatchPrint.h"
#include "printing/ui/TFrmBatchPrintAccount.h"
#include "report/ui/ReportPreview.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "GalleryFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

using namespace qm;

namespace {

class GalleryBatchTest : public test::GalleryFixture {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        prepareGallery(60);
        services->operatorSession().name = QStringLiteral("系统管理员");
        QDir().mkpath(store->folder().configFolder());
        DataStore::openTemplateDatabase(store->templateDatabasePath());
    }
};

TEST_P(GalleryBatchTest, BlankFormsAndStatements)
{
    NotePrinting printing(*services);
    QList<report::ReportPreview*> previews;
    printing.setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });

    auto* blank = new TFrmBatchPrint(printing, QString(), {});
    blank->blankBox()->setChecked(true);
    blank->blankNumbersBox()->setChecked(true);
    blank->copiesBox()->setValue(3);
    blank->show();
    blank->confirm();
    // The preview belongs to the window: its picture first.
    ASSERT_EQ(previews.size(), 1);
    snap(previews.takeFirst(), QStringLiteral("ReportPreview-blank"), QSize(1280, 800));
    snap(blank, QStringLiteral("TFrmBatchPrint-blank"));

    const DateRange year = PeriodRange(NotePeriod::ThisYear);
    auto* statements = new TFrmBatchPrintAccount(printing, ReportCondition{year.from, year.to, ReportStatus::Any, {}});
    statements->show();
    statements->confirm();
    ASSERT_EQ(previews.size(), 1);
    snap(previews.takeFirst(), QStringLiteral("ReportPreview-statements"), QSize(1280, 800));
    snap(statements, QStringLiteral("TFrmBatchPrintAccount"));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Demo, GalleryBatchTest, ::testing::Values(Engine::SQLite), test::engineName);
