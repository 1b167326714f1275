#include "report/PageRenderers.h"
#include "report/ReportEngine.h"
#include "report/ReportObjects.h"
#include "report/ui/ReportPreview.h"
#include "report/ReportTemplate.h"
#include "support/FakePrompter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm::report;

namespace {

// Three pages: two half sheets and a landscape A4, each with its number as text.
std::vector<PreparedPage> ThreePages()
{
    std::vector<PreparedPage> pages;
    for (int i = 1; i <= 3; ++i) {
        PreparedPage page;
        page.size = i == 3 ? QSizeF(297, 210) : QSizeF(241, 140);
        page.orientation = i == 3 ? Orientation::Landscape : Orientation::Portrait;
        page.pageNumber = i;
        page.items.push_back(PagePrimitive::makeText(QRectF(10, 10, 80, 10), QStringLiteral("送货单第%1页").arg(i)));
        page.items.push_back(PagePrimitive::makeText(QRectF(100, 10, 30, 10), QStringLiteral("%1").arg(i * 100)));
        pages.push_back(page);
    }
    return pages;
}

QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PreviewWindow : public ::testing::Test {
protected:
    void open(std::vector<PreparedPage> pages = ThreePages(), ReportPreview::Options options = {})
    {
        if (options.title.isEmpty())
            options.title = QStringLiteral("标准模板二");
        preview = std::make_unique<ReportPreview>(std::move(pages), prompter, options);
        preview->show();
        preview->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()));
    }

    QTemporaryDir dir;
    qm::test::FakePrompter prompter;
    std::unique_ptr<ReportPreview> preview;
};

} // namespace

TEST(PreviewPrinter, ChosenByPositionWithTwoEntriesAheadOfTheSystemList)
{
    const QStringList installed{"HP_LaserJet", "Epson_LQ"};
    struct Case {
        int position;
        QString name;
        int used;
        bool fellBack;
    };
    const Case cases[] = {
        {0, "", 0, false},          {1, "", 1, false},           {2, "HP_LaserJet", 2, false},
        {3, "Epson_LQ", 3, false},  {4, "", 1, true},            {-3, "", 1, true},
    };
    for (const Case& c : cases) {
        const PrinterChoice choice = ChoosePrinterByPosition(c.position, installed);
        EXPECT_EQ(choice.printerName, c.name) << c.position;
        EXPECT_EQ(choice.position, c.used) << c.position;
        EXPECT_EQ(choice.fellBack, c.fellBack) << c.position;
    }
    EXPECT_TRUE(ChoosePrinterByPosition(2, {}).fellBack) << "no printers installed";
}

TEST_F(PreviewWindow, NavigatesByKeysSpinBoxAndThumbnails)
{
    open();
    EXPECT_EQ(preview->objectName(), "ReportPreview");
    EXPECT_TRUE(preview->windowTitle().contains("标准模板二"));
    ASSERT_EQ(preview->thumbnails()->count(), 3);
    EXPECT_FALSE(preview->action("actPrior")->isEnabled());

    QTest::keyClick(preview.get(), Qt::Key_PageDown);
    EXPECT_EQ(preview->currentPage(), 1);
    QTest::keyClick(preview.get(), Qt::Key_End);
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_FALSE(preview->action("actNext")->isEnabled());
    // The landscape page is shown wider than high.
    EXPECT_GT(preview->pageWidget()->width(), preview->pageWidget()->height());
    QTest::keyClick(preview.get(), Qt::Key_PageDown); // past the end: stays
    EXPECT_EQ(preview->currentPage(), 2);
    QTest::keyClick(preview.get(), Qt::Key_Home);
    EXPECT_EQ(preview->currentPage(), 0);

    auto* box = preview->findChild<QSpinBox*>("PreviewPageNumber");
    ASSERT_NE(box, nullptr);
    box->setValue(2);
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_EQ(preview->thumbnails()->currentRow(), 1);
    preview->thumbnails()->setCurrentRow(2);
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_EQ(box->value(), 3);

    QTRY_VERIFY(!preview->thumbnails()->item(2)->icon().isNull());
    QTest::keyClick(preview.get(), Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(PreviewWindow, ZoomStepsClampAndFit)
{
    open();
    const int width = preview->pageWidget()->width();
    QTest::keyClick(preview.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.25);
    EXPECT_GT(preview->pageWidget()->width(), width);
    for (int i = 0; i < 30; ++i)
        preview->zoomOut();
    EXPECT_DOUBLE_EQ(preview->zoom(), ReportPreview::MinZoom);
    preview->action("actFitWidth")->trigger();
    const QWidget* viewport = preview->pageWidget()->parentWidget();
    EXPECT_LE(preview->pageWidget()->width(), viewport->width());
    EXPECT_GT(preview->pageWidget()->width(), viewport->width() - 60);
    preview->action("actFitPage")->trigger();
    EXPECT_LE(preview->pageWidget()->height(), viewport->height());
}

TEST_F(PreviewWindow, PrintedIsToldOnlyWhenTheJobReachedThePrinter)
{
    ASSERT_TRUE(dir.isValid());
    bool dialogAnswer = false;
    ReportPreview::Options options;
    const QString target = dir.filePath("printed.pdf");
    options.printDialog = [&](QPrinter& printer) {
        // The printer of this test is a file, so the job can be checked.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return dialogAnswer;
    };
    open(ThreePages(), options);
    QSignalSpy printed(preview.get(), &ReportPreview::printed);

    EXPECT_FALSE(preview->print()) << "dialog cancelled";
    EXPECT_EQ(printed.count(), 0);
    EXPECT_FALSE(QFile::exists(target));

    dialogAnswer = true;
    QTest::keyClick(preview.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(printed.count(), 1);
    EXPECT_EQ(printed.first().first().toInt(), 3);
    const QString printedText = PdfText(target);
    EXPECT_TRUE(printedText.contains("送货单第") && printedText.contains("300")) << printedText.toStdString();

    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    broken.setOutputFileName(dir.filePath("no/such/folder/x.pdf"));
    EXPECT_FALSE(preview->printTo(broken));
    EXPECT_EQ(printed.count(), 1);
    EXPECT_TRUE(prompter.lastText().startsWith("打印失败"));
}

// A caller's print handler takes the shown pages instead of QPrinter; its
// count is what printed() tells.
TEST_F(PreviewWindow, APrintHandlerTakesThePagesInsteadOfQPrinter)
{
    ReportPreview::Options options;
    options.printDialog = [](QPrinter&) {
        ADD_FAILURE() << "no QPrinter dialog with a print handler";
        return false;
    };
    std::vector<int> handed;
    int answer = 0;
    options.printHandler = [&](QWidget* parent, const std::vector<PreparedPage>& pages) {
        EXPECT_EQ(parent, preview.get());
        handed.push_back(int(pages.size()));
        return answer;
    };
    open(ThreePages(), options);
    QSignalSpy printed(preview.get(), &ReportPreview::printed);
    EXPECT_FALSE(preview->print());
    EXPECT_EQ(printed.count(), 0);
    answer = 2;
    QTest::keyClick(preview.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(printed.count(), 1);
    EXPECT_EQ(printed.first().first().toInt(), 2);
    EXPECT_EQ(handed, (std::vector<int>{3, 3}));
}

TEST_F(PreviewWindow, ExportsEveryFormatFromTheShownPages)
{
    ASSERT_TRUE(dir.isValid());
    ReportPreview::Options options;
    options.chooseExportFile = [this](const QString&, const QString& suggested) { return dir.filePath(suggested); };
    open(ThreePages(), options);

    for (const char* format : {"pdf", "xlsx", "csv", "html"}) {
        const QString word = QString::fromLatin1(format);
        preview->action("actExport" + word.toUpper())->trigger();
        EXPECT_TRUE(QFile::exists(dir.filePath("标准模板二." + word))) << format;
    }
    preview->action("actExportPNG")->trigger();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("标准模板二-%1.png").arg(i, 4, 10, QLatin1Char('0')))));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();

    QFile csv(dir.filePath("标准模板二.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains("送货单第2页"));
    EXPECT_TRUE(PdfText(dir.filePath("标准模板二.pdf")).contains("送货单第1页"));

    EXPECT_FALSE(preview->exportTo("pdf", dir.filePath("no/such/folder/x.pdf")));
    EXPECT_TRUE(prompter.lastText().startsWith("导出失败"));
}

TEST_F(PreviewWindow, ShowsWhatTheEngineFilled)
{
    ReportTemplate report;
    ReportPage* page = report.addPage(QStringLiteral("Page1"));
    page->paperWidth = 241;
    page->paperHeight = 140;
    ReportBand* title = page->addBand(BandKind::ReportTitle, QStringLiteral("Title"));
    auto memo = std::make_unique<TextObject>(QStringLiteral("Memo1"));
    memo->text = QStringLiteral("[公司名称]送货单");
    memo->setGeometry(10, 2, 120, 10);
    memo->fontSize = 16;
    report.insertObject(*title, std::move(memo));
    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.variables().set(QStringLiteral("公司名称"), QStringLiteral("宏达贸易"));

    preview = std::make_unique<ReportPreview>(engine, prompter, ReportPreview::Options{});
    preview->show();
    ASSERT_EQ(preview->pageCount(), 1);
    bool found = false;
    for (const PagePrimitive& item : preview->pages()[0].items)
        found = found || item.text == "宏达贸易送货单";
    EXPECT_TRUE(found);
    // Something is drawn on the sheet: the text's dark pixels.
    const QImage shot = preview->pageWidget()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 60;
    EXPECT_GT(dark, 10);
}

namespace {

// Pixels of the image inside the rectangle that are plainly red.
int RedPixels(const QImage& image, const QRect& area)
{
    int red = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return red;
}

} // namespace

TEST_F(PreviewWindow, MarksTextThatDoesNotFitOnTheScreenOnly)
{
    PreparedPage page;
    page.size = QSizeF(241, 140);
    PagePrimitive cut = PagePrimitive::makeText(QRectF(20, 20, 40, 6.5), QStringLiteral("加厚型不锈钢多功能厨房置物架三层款"));
    cut.overflowed = true;
    PagePrimitive whole = PagePrimitive::makeText(QRectF(20, 60, 40, 6.5), QStringLiteral("不锈钢合页"));
    page.items = {cut, whole};
    open({page});

    // The sheet starts 12 pixels into the page widget.
    const QImage shot = preview->pageWidget()->grab().toImage();
    const double pxPerMm = (shot.width() - 24) / page.size.width();
    auto cornerOf = [&](const PagePrimitive& item) {
        const QPointF corner = QPointF(12, 12) + item.rect.bottomRight() * pxPerMm;
        const int span = int(std::ceil(2 * pxPerMm)) + 2;
        return QRect(int(corner.x()) - span, int(corner.y()) - span, span + 2, span + 2);
    };
    EXPECT_GT(RedPixels(shot, cornerOf(cut)), int(pxPerMm * pxPerMm)); // a 2 mm triangle holds 2 mm²
    EXPECT_EQ(RedPixels(shot, cornerOf(whole)), 0);
    EXPECT_EQ(RedPixels(shot, shot.rect()), RedPixels(shot, cornerOf(cut)));

    // Files and paper show the page without it.
    const QImage png = PngPageSink::renderPage(page, 96);
    EXPECT_EQ(RedPixels(png, png.rect()), 0);
    ASSERT_TRUE(preview->exportTo("pdf", dir.filePath("cut.pdf")));
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), dir.filePath("cut.pdf"), dir.filePath("cut")});
    ASSERT_TRUE(raster.waitForFinished(30000));
    const QImage fromPdf(dir.filePath("cut.png"));
    ASSERT_FALSE(fromPdf.isNull());
    EXPECT_EQ(RedPixels(fromPdf, fromPdf.rect()), 0);
    int ink = 0; // the text itself is there
    for (int y = int(20 / 25.4 * 96); y < int(26.5 / 25.4 * 96); ++y)
        for (int x = int(20 / 25.4 * 96); x < int(60 / 25.4 * 96); ++x)
            ink += qGray(fromPdf.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);
}

TEST_F(PreviewWindow, AnEmptyJobOffersNothingToPrint)
{
    open({});
    EXPECT_EQ(preview->pageCount(), 0);
    EXPECT_FALSE(preview->action("actPrint")->isEnabled());
    EXPECT_FALSE(preview->print());
    EXPECT_FALSE(preview->exportAs("pdf"));
}
