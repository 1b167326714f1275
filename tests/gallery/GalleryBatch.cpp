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
#include "support/WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

using namespace qm;

namespace {

class GalleryBatchTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DemoDataOptions options;
        options.notes = 60;
        DemoData::generate(store->main(), options);
        store->readCompanyName();
        services->operatorSession().name = QStringLiteral("系统管理员");
        for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC"})
            if (QFontDatabase::families().contains(QString::fromLatin1(family))) {
                QFont font(QString::fromLatin1(family));
                font.setPointSize(10);
                QApplication::setFont(font);
                break;
            }
        QDir().mkpath(QStringLiteral(QM_GALLERY_DIR));
        QDir().mkpath(store->folder().configFolder());
        DataStore::openTemplateDatabase(store->templateDatabasePath());
    }

    void snap(QWidget* window, const QString& name, QSize size = {})
    {
        if (size.isValid())
            window->resize(size);
        window->show();
        QTest::qWait(50);
        const QString file = QStringLiteral(QM_GALLERY_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
        QPointer<QWidget> guard(window);
        const bool freesItself = window->testAttribute(Qt::WA_DeleteOnClose);
        window->close();
        if (!freesItself && guard)
            delete window;
        QTest::qWait(10);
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
