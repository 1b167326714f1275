// Printing through a real (throwaway) CUPS scheduler: what its file queue
// wrote, and what a refused or failed job leaves behind.
#include "CupsTestServer.h"
#include "PrintingFixture.h"

#include "printing/CupsPrintJob.h"
#include "printing/PrinterCalibration.h"
#include "report/ReportEngine.h"
#include "report/ui/ReportPreview.h"

#include <gtest/gtest.h>

namespace qm::test {

namespace {

// Swaps the note template's 150×100 mm paper for a 241 mm wide form of the given height. The
// replace only matches that exact text, spacing included; otherwise the page keeps its old size.
QByteArray FormTemplate(double height = 139.7)
{
    return NoteTemplateJson().replace("\"paperWidth\": 150, \"paperHeight\": 100",
                                      "\"paperWidth\": 241, \"paperHeight\": " + QByteArray::number(height));
}

void ExpectForms(const QList<QSizeF>& pages, int count, double height)
{
    // An ASSERT in a void helper only leaves the helper, so the calling test keeps running after a
    // wrong page count.
    ASSERT_EQ(pages.size(), count);
    for (const QSizeF& page : pages) {
        // A PDF page box holds whole points: 241 mm is 683 pt (240.95 mm).
        EXPECT_NEAR(page.width(), 241, 0.1);
        EXPECT_NEAR(page.height(), height, 0.1);
    }
}

class CupsNotePrintingTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // Stops here when the base fixture skipped or failed, so no CUPS scheduler is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Skips, or fails when a scheduler is required; either way gtest then does not run the
        // test body.
        QM_NEED_CUPS(cups);
        storeNote(QStringLiteral("XS-1"), {{"CP1", "螺丝", ""}});
        addTemplate(QStringLiteral("A"), QStringLiteral("二等分"), true, FormTemplate());
        // No dialog; the printer by position (1069, 1070); printed notes marked (1189).
        setSetting(1068, QStringLiteral("N"));
        setSetting(1069, QStringLiteral("Y"));
        setSetting(1189, QStringLiteral("Y"));
        printing->setPrintTarget({});
        // With setting 1069 on, setting 1070 indexes this list: "0" picks Quillmark-File and "1"
        // picks Quillmark-Disabled.
        printing->setPrinterNames([] { return QStringList{"Quillmark-File", "Quillmark-Disabled"}; });
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("送货开单"));
    }
    void TearDown() override
    {
        window.reset();
        PrintingTest::TearDown();
    }

    // Holds the lock on the file queue for as long as the fixture lives; the lock is released when
    // the QLockFile is destroyed.
    CupsTestServer cups;
    std::unique_ptr<QWidget> window;
};

TEST_P(CupsNotePrintingTest, OnlyACompletedJobIsLoggedAndMarked)
{
    struct Case {
        const char* printer;
        bool printed;
        const char* message; // part of the operator's message when not printed
    };
    // The disabled queue comes first. The log count is cumulative over the loop, so the success
    // case then sees exactly one line, and swapping the cases would break both counts.
    const Case cases[] = {
        {"Quillmark-Disabled", false, "测试：打印机已停用"},
        {"Quillmark-File", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        setSetting(1070, c.printer == QLatin1String("Quillmark-File") ? QStringLiteral("0") : QStringLiteral("1"));
        // Cleared so that lastText and shown describe this case's run only.
        prompter.clear();
        QStringList marked;
        printing->run(window.get(), NotePrintCommands::Command::Print, request(QStringLiteral("XS-1")),
                      [&](const QString& code) { marked << code; });
        const QString line = QStringLiteral("[送货开单] 单号：XS-1 打印成功！");
        EXPECT_EQ(logLines(line), c.printed ? 1 : 0);
        EXPECT_EQ(isPrinted(QStringLiteral("XS-1")), c.printed);
        // The callback gets the note code only for a completed job; a refused job passes nothing
        // to it.
        EXPECT_EQ(marked, c.printed ? QStringList{"XS-1"} : QStringList{});
        if (c.printed) {
            EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.texts().join('\n').toStdString();
            ExpectForms(CupsTestServer::pageSizes(CupsTestServer::output()), 1, 139.7);
        } else {
            EXPECT_TRUE(prompter.lastText().contains(QString::fromUtf8(c.message))) << prompter.lastText().toStdString();
            EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("没有标记为已打印")));
        }
    }
}

// The seat's calibration of a printer moves everything printed on it by
// exactly that much, on the same upright form; another printer's changes
// nothing. The preview's "打印" goes the same way, print event included.
TEST_P(CupsNotePrintingTest, TheSeatsCalibrationMovesThePrintOnThatPrinter)
{
    setSetting(1070, QStringLiteral("0")); // Quillmark-File
    const QString number = QStringLiteral("NO:XS-1");
    const auto printed = [&] {
        const QList<QSizeF> pages = CupsTestServer::pageSizes(CupsTestServer::output());
        ExpectForms(pages, 1, 139.7);
        return CupsTestServer::wordBox(CupsTestServer::output(), number);
    };
    const auto print = [&] {
        // Removing the old output first means a job that wrote nothing cannot pass on the previous
        // job's file.
        QFile::remove(CupsTestServer::output());
        printing->run(window.get(), NotePrintCommands::Command::Print, request(QStringLiteral("XS-1")), {});
        EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.texts().join('\n').toStdString();
        return printed();
    };
    const QRectF plain = print();
    ASSERT_FALSE(plain.isEmpty());
    const PrinterCalibration calibration(store->folder());
    // save returns an error only on failure. A calibration of the other queue must leave the word
    // on Quillmark-File where it was.
    ASSERT_FALSE(calibration.save(QStringLiteral("Quillmark-Disabled"), {9, 9}).has_value());
    EXPECT_NEAR(print().left(), plain.left(), 0.01);

    ASSERT_FALSE(calibration.save(QStringLiteral("Quillmark-File"), {3.5, -2.0}).has_value());
    const QRectF moved = print();
    // The word box moves by the saved offset in mm: 3.5 right and 2.0 up, with a 0.2 mm margin
    // because pdftotext rounds positions.
    EXPECT_NEAR(moved.left() - plain.left(), 3.5, 0.2);
    EXPECT_NEAR(moved.top() - plain.top(), -2.0, 0.2);
    EXPECT_NEAR(moved.width(), plain.width(), 0.05);
    const QString line = QStringLiteral("[送货开单] 单号：XS-1 打印成功！");
    // Three completed prints so far: plain, after the other queue's calibration, and moved.
    EXPECT_EQ(logLines(line), 3);

    QList<report::ReportPreview*> previews;
    // Collects each preview the run shows; the test takes ownership below and deletes it.
    printing->setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });
    printing->run(window.get(), NotePrintCommands::Command::Preview, request(QStringLiteral("XS-1")), {});
    ASSERT_EQ(previews.size(), 1);
    std::unique_ptr<report::ReportPreview> preview(previews[0]);
    QFile::remove(CupsTestServer::output());
    ASSERT_TRUE(preview->print()) << prompter.texts().join('\n').toStdString();
    const QRectF fromPreview = printed();
    EXPECT_NEAR(fromPreview.left() - plain.left(), 3.5, 0.2);
    EXPECT_NEAR(fromPreview.top() - plain.top(), -2.0, 0.2);
    // Printing from the preview is logged like a direct print, so the count rises from 3 to 4.
    EXPECT_EQ(logLines(line), 4);

    // A job the printer did not finish is said from the preview too, and is no print.
    setSetting(1070, QStringLiteral("1"));
    printing->run(window.get(), NotePrintCommands::Command::Preview, request(QStringLiteral("XS-1")), {});
    ASSERT_EQ(previews.size(), 2);
    // Deletes the first preview before taking ownership of the second.
    preview.reset(previews[1]);
    EXPECT_FALSE(preview->print());
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("测试：打印机已停用"))) << prompter.lastText().toStdString();
    // The refused job adds no log line, so the count stays at 4.
    EXPECT_EQ(logLines(line), 4);
}

// A batch is one job: every note's pages in one file, in order.
TEST_P(CupsNotePrintingTest, ABatchOfNotesIsOneJob)
{
    storeNote(QStringLiteral("XS-2"), {{"CP2", "垫片", ""}});
    storeNote(QStringLiteral("XS-3"), {{"CP3", "螺母", ""}});
    // One job for the whole batch. Each note gets its own prepared data and engine, addPages
    // appends that engine's pages, and finishPages then submit send one file.
    CupsPrintJob job(QStringLiteral("Quillmark-File"), QStringLiteral("批量打印"));
    for (const char* code : {"XS-1", "XS-2", "XS-3"}) {
        NotePrintData data(db());
        ASSERT_FALSE(data.prepare(request(QString::fromUtf8(code)), printing->variables()).has_value());
        report::ReportEngine engine;
        engine.setVariables(&printing->variables());
        ASSERT_TRUE(engine.loadTemplate(FormTemplate()));
        data.attachTo(engine);
        QString error;
        ASSERT_TRUE(job.addPages(engine, &error)) << error.toStdString();
    }
    ASSERT_TRUE(job.finishPages());
    EXPECT_TRUE(job.unlistedSizeWarning().isEmpty());
    const PrintOutcome outcome = job.submit();
    ASSERT_EQ(outcome.kind, PrintOutcome::Kind::Completed) << outcome.message.toStdString();
    // Three notes with one page each give three pages, all of the 241×139.7 form.
    ExpectForms(CupsTestServer::pageSizes(CupsTestServer::output()), 3, 139.7);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {CupsTestServer::output(), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printedText = QString::fromUtf8(text.readAllStandardOutput());
    // Only the first and last notes' order is compared; the middle note is only checked to be
    // present.
    EXPECT_LT(printedText.indexOf(QStringLiteral("NO:XS-1")), printedText.indexOf(QStringLiteral("NO:XS-3")));
    EXPECT_TRUE(printedText.contains(QStringLiteral("NO:XS-2")));
}

// The test printer lists 241×139.7 but not the third-height form; a queue
// that does not take jobs refuses with the printing system's reason.
TEST(CupsPrintJobTest, WarnsOfAnUnlistedFormAndReportsARefusal)
{
    CupsTestServer cups;
    QM_NEED_CUPS(cups);
    struct Case {
        QString printer;
        double height;
        bool warned;
    };
    for (const Case& c : {Case{"Quillmark-File", 139.7, false}, Case{"Quillmark-File", 93.13, true}}) {
        report::ReportEngine engine;
        // The note-number field is replaced by fixed text because no note data is attached to this
        // engine.
        ASSERT_TRUE(engine.loadTemplate(FormTemplate(c.height).replace("NO:[FSaleXSD.XSReport.\\\"code\\\"]", "NO:1")));
        CupsPrintJob job(c.printer, QStringLiteral("纸张"));
        ASSERT_TRUE(job.addPages(engine));
        ASSERT_TRUE(job.finishPages());
        EXPECT_EQ(!job.unlistedSizeWarning().isEmpty(), c.warned) << c.height;
        // The first job option carries the media size built from the form, in the
        // Custom.WIDTHxHEIGHTmm form, whether or not the printer lists that size.
        EXPECT_EQ(job.jobOptions().front().second, c.warned ? QByteArray("Custom.241x93.13mm") : QByteArray("Custom.241x139.7mm"));
    }
    CupsPrintJob missing(QStringLiteral("没有这台"), QStringLiteral("x"));
    EXPECT_FALSE(missing.queue().exists());
    // A queue name the scheduler does not know gives a queue that does not exist and a job that is
    // not printed.
    EXPECT_FALSE(missing.submit().printed());
}

// Instantiates every TEST_P of the fixture with the parameters this macro supplies.
QM_ON_BOTH_ENGINES(CupsNotePrintingTest);

} // namespace

} // namespace qm::test
