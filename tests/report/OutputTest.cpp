#include "ReportTestSupport.h"

#include "report/BarcodeMaker.h"
#include "report/charts/ChartMaker.h"
#include "report/PagePainter.h"
#include "report/PageRenderers.h"
#include "report/ui/PrinterOutput.h"
#include "report/ReportEngine.h"
#include "report/TableExport.h"

#include <QBuffer>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::report;
using namespace qm::report::test;

namespace {

class NoteOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(engine.loadTemplate(ReadFixture(QStringLiteral("note.json"))));
        engine.setDataset(Lines(QStringLiteral("FSaleXSD.XSReport"), 3));
        engine.variables().set(QStringLiteral("公司名称"), QStringLiteral("某某商贸有限公司"));
        engine.variables().set(QStringLiteral("现金"), QStringLiteral("√"));
        engine.variables().set(QStringLiteral("联色说明"), QStringLiteral("①白存根②红客户"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // x of the first word of the page's text as pdftotext places it (points).
    static double wordLeft(const QString& pdf, const QString& word)
    {
        const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>[^<]*%1</word>").arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch m = re.match(html);
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }

    QTemporaryDir dir;
    ReportEngine engine;
};

QByteArray PngBytes(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Columns of the image (within the rows) holding a pixel darker than grey.
QPair<int, int> InkColumns(const QImage& image, int top, int bottom)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

TEST_F(NoteOutput, PdfKeepsTextAsTextInTheEmbeddedCjkFont)
{
    // Characters a CJK font shares with radicals and rare ideographs must
    // still extract as themselves.
    auto* memo = engine.reportTemplate()->findObjectAs<TextObject>(QStringLiteral("FBillNo"));
    memo->text = QStringLiteral("日期 金额 胶带 人民币 一二 月结 用户 门 长 见 车 NO．[FSaleXSD.XSReport.\"BillCode\"]");
    memo->setGeometry(memo->left(), memo->top(), 110, memo->height());
    memo->wordWrap = false;
    engine.reportTemplate()->findObjectAs<TextObject>(QStringLiteral("CopyName"))->setVisible(false);
    QString error;
    ASSERT_TRUE(engine.exportPdf(path("note.pdf"), &error)) << error.toStdString();

    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("note.pdf"), QStringLiteral("-")});
    for (const char* expected : {"某某商贸有限公司送货单", "日期 金额 胶带 人民币 一二 月结 用户 门 长 见 车 NO．XS0001",
                                 "1. 商品1", "7.50", "合计：15.00", "大写：壹拾伍元整", "第1页 共1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(text.count(u'\f'), 2); // two copies, a page each

    const QString fonts = RunTool(QStringLiteral("pdffonts"), {path("note.pdf")});
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSansCJKsc"))) << fonts.toStdString();
    for (const QString& line : fonts.split(u'\n').mid(2, -1)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "not embedded: " << line.toStdString();
        }
    }
    // No pictures: the text is not drawn as images.
    const QString images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path("note.pdf")});
    EXPECT_EQ(images.trimmed().split(u'\n').size(), 2) << images.toStdString();

    const QString info = RunTool(QStringLiteral("pdfinfo"), {path("note.pdf")});
    EXPECT_TRUE(info.contains(QStringLiteral("340 x 255 pts"))) << info.toStdString(); // 120 × 90 mm
}

// A rare ideograph drawn with a common one's glyph reads back as the one the
// page held: the common one unless only the rare one was printed.
TEST_F(NoteOutput, PdfTextOfASharedGlyphIsTheCharacterPrinted)
{
    struct Case {
        const char* printed;
        const char* extracted;
    };
    for (const Case c : {Case{"胶带", "胶带"}, Case{"㬵", "㬵"}, Case{"胶带 㬵", "胶带 胶"}}) {
        SCOPED_TRACE(c.printed);
        ReportTemplate report;
        ReportBand* band = AddBand(*AddPage(report, 100, 40), BandKind::ReportTitle, QStringLiteral("T"), 20);
        AddText(report, *band, QStringLiteral("Memo"), {0, 0, 80, 10}, QString::fromUtf8(c.printed));
        engine.setTemplate(std::make_unique<ReportTemplate>(report));
        ASSERT_TRUE(engine.exportPdf(path("shared.pdf")));
        EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {path("shared.pdf"), QStringLiteral("-")}).trimmed(),
                  QString::fromUtf8(c.extracted));
    }
}

TEST_F(NoteOutput, PdfLineBreaksAreTheOnesTheLayoutMeasured)
{
    ReportTemplate report;
    ReportBand* band = AddBand(*AddPage(report, 100, 80), BandKind::ReportTitle, QStringLiteral("T"), 60);
    TextObject* memo = AddText(report, *band, QStringLiteral("Memo"), {0, 0, 32, 60},
                               QStringLiteral("收货单位：广东省深圳市南山区科技园南区十二栋三楼仓库，请于下午五点前送达"));
    memo->fontSize = 11;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    ASSERT_TRUE(engine.exportPdf(path("wrap.pdf")));
    PageCollector pages;
    ASSERT_TRUE(engine.preparePages(pages));
    const QStringList expected = PagePainter::textLines(pages.pages[0].items[0]);
    ASSERT_GT(expected.size(), 2);
    QStringList extracted = RunTool(QStringLiteral("pdftotext"), {path("wrap.pdf"), QStringLiteral("-")}).split(u'\n');
    extracted.removeAll(QString());
    extracted.removeAll(QStringLiteral("\f"));
    EXPECT_EQ(extracted, expected);
}

TEST_F(NoteOutput, PrinterGetsTheOffsetAndOnlyTheRequestedPages)
{
    ASSERT_TRUE(engine.exportPdf(path("file.pdf")));
    const double fileX = wordLeft(path("file.pdf"), QStringLiteral("XS0001"));
    ASSERT_GT(fileX, 0);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    QString error;
    // The template moves the print by 1.5 mm; the calibration adds 2 mm more.
    ASSERT_TRUE(PrintReport(engine, printer, &error, QPointF(2, 0))) << error.toStdString();
    const double printedX = wordLeft(path("printed.pdf"), QStringLiteral("XS0001"));
    EXPECT_NEAR(printedX - fileX, 3.5 / 25.4 * 72, 0.2);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {path("printed.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();

    QPrinter second(QPrinter::HighResolution);
    second.setOutputFormat(QPrinter::PdfFormat);
    second.setOutputFileName(path("second.pdf"));
    second.setFromTo(2, 2);
    ASSERT_TRUE(PrintReport(engine, second));
    const QString text = RunTool(QStringLiteral("pdftotext"), {path("second.pdf"), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("客户联"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("存根联")));
}

TEST_F(NoteOutput, TheFormBehindThePageShowsOnScreenAndPrintsOnlyWhenAsked)
{
    ReportPage* page = engine.reportTemplate()->pages().front().get();
    page->backgroundData = PngBytes(QSize(60, 45), QColor(0, 0, 200));
    engine.reportTemplate()->copies.clear();

    QStringList files;
    ASSERT_TRUE(engine.exportPng(path("png"), 100, &files));
    ASSERT_EQ(files.size(), 1);
    const QImage shown(files[0]);
    EXPECT_EQ(shown.size(), QSize(472, 354)); // 120 × 90 mm at 100 dpi
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(0, 0, 200)); // the margin shows the form

    auto imagesIn = [&](const QString& pdf) {
        const QString list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        return int(list.trimmed().split(u'\n').size()) - 2;
    };
    for (bool printIt : {false, true}) {
        page->printBackground = printIt;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString out = path(printIt ? "with.pdf" : "without.pdf");
        printer.setOutputFileName(out);
        ASSERT_TRUE(PrintReport(engine, printer));
        EXPECT_EQ(imagesIn(out), printIt ? 1 : 0);
    }
}

TEST_F(NoteOutput, StructuredExportsReadTextsRowByRow)
{
    engine.reportTemplate()->copies.clear();
    engine.reportTemplate()->findObjectAs<TextObject>(QStringLiteral("Overlay"))->setVisible(false);
    ASSERT_TRUE(engine.exportCsv(path("note.csv")));
    QFile csv(path("note.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(0, 7), (QStringList{
                                   "某某商贸有限公司送货单",
                                   "单号：XS0001",
                                   "品名,数量,金额",
                                   "1. 商品1,1,2.50",
                                   "2. 商品2,2,5.00",
                                   "3. 商品3,3,7.50",
                                   "合计：15.00",
                               }))
        << bytes.toStdString();
    EXPECT_EQ(lines.mid(7, 2), (QStringList{"大写：壹拾伍元整,第1页 共1页", ""}));

    ASSERT_TRUE(engine.exportHtml(path("note.html")));
    QFile html(path("note.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>大写：壹拾伍元整</td><td>第1页 共1页</td></tr>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<title>测试送货单</title>")));

    ASSERT_TRUE(engine.exportXlsx(path("note.xlsx")));
    const QString sheet = RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), path("note.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_FALSE(sheet.isEmpty());
    // Columns by left edge: 品名 at 0 mm (A), 数量 at 50 mm, 金额 at 70 mm; the copy name at 80 mm.
    auto cell = [&](const QString& ref) {
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*>(.*?)</c>").arg(ref));
        const QRegularExpressionMatch m = re.match(sheet);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    EXPECT_TRUE(cell(QStringLiteral("A3")).contains(QStringLiteral("品名"))) << sheet.toStdString();
    EXPECT_TRUE(cell(QStringLiteral("A4")).contains(QStringLiteral("1. 商品1")));
    const QRegularExpression number(QStringLiteral("<c r=\"([A-Z]+)4\"[^>]*><v>2.5</v></c>"));
    const QRegularExpressionMatch money = number.match(sheet);
    ASSERT_TRUE(money.hasMatch()) << sheet.toStdString();
    EXPECT_TRUE(cell(money.captured(1) + QStringLiteral("3")).contains(QStringLiteral("金额"))); // same column as its title
}

TEST_F(NoteOutput, OutputErrorsStopTheJobWithAReason)
{
    QString error;
    EXPECT_FALSE(engine.exportCsv(path("missing/folder/note.csv"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(engine.exportPng(QStringLiteral("/proc/no-such-place"), 100, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());

    ReportEngine empty;
    EXPECT_FALSE(empty.exportPdf(path("none.pdf"), &error));
    EXPECT_EQ(error, QStringLiteral("没有载入打印样式"));
}

// ------------------------------------------------------------------ objects

TEST(ReportObjects, BarcodesEncodeOrSayWhyNot)
{
    struct Case {
        BarcodeKind kind;
        const char* data;
        bool ok;
        const char* text; // the digits printed under it
    };
    const QList<Case> cases{
        {BarcodeKind::Code128, "XS20240506001", true, "XS20240506001"},
        {BarcodeKind::Ean13, "690123456789", true, nullptr}, // the check digit is added
        {BarcodeKind::Ean13, "ABC", false, nullptr},
        {BarcodeKind::QrCode, "送货单 XS0001", true, nullptr},
        {BarcodeKind::Code128, "", false, nullptr},
    };
    for (const Case& c : cases) {
        const BarcodeDrawing drawing = MakeBarcode(c.kind, QString::fromUtf8(c.data), QSizeF(40, 20), true, Qt::black);
        EXPECT_EQ(drawing.isEmpty(), !c.ok) << c.data;
        EXPECT_EQ(drawing.error.isEmpty(), c.ok) << c.data << " " << drawing.error.toStdString();
        if (!c.ok)
            continue;
        const QRectF bounds = drawing.path.boundingRect();
        EXPECT_GE(bounds.left(), -0.01);
        EXPECT_LE(bounds.right(), 40.01);
        EXPECT_LE(bounds.bottom(), 20.01);
        if (c.kind == BarcodeKind::QrCode) {
            EXPECT_NEAR(bounds.width(), bounds.height(), 0.01); // modules stay square
            EXPECT_NEAR(bounds.center().x(), 20, 0.5);
            EXPECT_TRUE(drawing.texts.empty());
        } else {
            QString digits;
            for (const PagePrimitive& t : drawing.texts)
                digits += t.text;
            if (c.text)
                EXPECT_EQ(digits, QString::fromUtf8(c.text));
            else
                EXPECT_EQ(digits.remove(u' '), QStringLiteral("6901234567892"));
        }
    }

    // In a template: a bar code whose data fails leaves a warning, not a gap in the job.
    ReportTemplate report;
    ReportBand* band = AddBand(*AddPage(report, 100, 50), BandKind::ReportTitle, QStringLiteral("T"), 30);
    auto* good = AddObject<BarcodeObject>(report, *band, QStringLiteral("BarCode"), {0, 0, 40, 20});
    good->expression = QStringLiteral("[单号]");
    auto* bad = AddObject<BarcodeObject>(report, *band, QStringLiteral("Ean"), {50, 0, 40, 20});
    bad->barcodeKind = BarcodeKind::Ean13;
    bad->expression = QStringLiteral("[单号]");
    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.variables().set(QStringLiteral("单号"), QStringLiteral("XS0001"));
    PageCollector pages;
    ASSERT_TRUE(engine.preparePages(pages));
    EXPECT_EQ(Items(pages.pages[0], QStringLiteral("BarCode")).front()->kind, PagePrimitive::Kind::Barcode);
    EXPECT_TRUE(Items(pages.pages[0], QStringLiteral("Ean")).isEmpty());
    EXPECT_TRUE(engine.warnings().join(u'\n').contains(QStringLiteral("Ean："))) << engine.warnings().join(u'\n').toStdString();
}

TEST(ReportObjects, PicturesComeFromBlobsFilesAndTheTemplate)
{
    QTemporaryDir dir;
    const QByteArray red = PngBytes(QSize(40, 20), Qt::red);
    QFile file(dir.filePath(QStringLiteral("seal.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PngBytes(QSize(10, 10), Qt::blue));
    file.close();

    ReportTemplate report;
    ReportBand* band = AddBand(*AddPage(report, 100, 60), BandKind::PageHeader, QStringLiteral("H"), 40);
    auto* logo = AddObject<PictureObject>(report, *band, QStringLiteral("Logo"), {0, 0, 20, 20});
    logo->source = PictureSource::Field;
    logo->field = QStringLiteral("[DM1.Rmd_CpInfo.\"CPLogo\"]");
    auto* seal = AddObject<PictureObject>(report, *band, QStringLiteral("Seal"), {30, 0, 20, 20});
    seal->source = PictureSource::File;
    seal->file = file.fileName();
    auto* mark = AddObject<PictureObject>(report, *band, QStringLiteral("Mark"), {60, 0, 20, 20});
    mark->data = PngBytes(QSize(5, 5), Qt::green);
    mark->scaling = PictureScaling::Stretch;

    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.setDataset(std::make_unique<MemoryDataset>(QStringLiteral("DM1.Rmd_CpInfo"), QStringList{"CPLogo"},
                                                      QList<QVariantList>{{red}}));
    PageCollector pages;
    ASSERT_TRUE(engine.preparePages(pages));
    const PreparedPage& page = pages.pages[0];
    ASSERT_EQ(page.items.size(), 3u);
    EXPECT_EQ(page.items[0].image.size(), QSize(40, 20));
    EXPECT_EQ(page.items[1].image.size(), QSize(10, 10));
    EXPECT_EQ(page.items[2].image.size(), QSize(5, 5));

    // Drawn: the logo keeps its proportions inside its box (20 × 10 mm, centred).
    const QImage image = PngPageSink::renderPage(page, 254); // 10 dots a mm
    EXPECT_EQ(image.pixelColor(50 + 100, 50 + 100), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(50 + 100, 50 + 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50 + 350, 50 + 150), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(50 + 790, 50 + 190), QColor(Qt::green)); // stretched to the corner
}

TEST(ReportObjects, SpreadTextReachesBothEdgesOfItsBox)
{
    PreparedPage page;
    page.size = QSizeF(100, 40);
    PagePrimitive spread = PagePrimitive::makeText(QRectF(10, 10, 80, 8), QStringLiteral("送货单"));
    spread.hAlign = HAlign::Spread;
    spread.font.pointSize = 14;
    PagePrimitive left = spread;
    left.hAlign = HAlign::Left;
    left.rect.moveTop(25);
    page.items = {spread, left};
    const QImage image = PngPageSink::renderPage(page, 254);
    const auto [spreadFirst, spreadLast] = InkColumns(image, 100, 180);
    const auto [leftFirst, leftLast] = InkColumns(image, 250, 330);
    EXPECT_NEAR(spreadFirst, 103, 12); // 10 mm + padding, at 10 dots a mm
    EXPECT_NEAR(spreadLast, 897, 12);
    EXPECT_NEAR(leftFirst, spreadFirst, 3);
    EXPECT_LT(leftLast, 300);
}

TEST(ReportObjects, TextThatMayNotWrapIsMadeToFitItsBoxNotCut)
{
    ReportTemplate report;
    ReportBand* band = AddBand(*AddPage(report, 100, 40), BandKind::ReportTitle, QStringLiteral("T"), 30);
    TextObject* cell = AddText(report, *band, QStringLiteral("Cell"), {5, 5, 20, 8},
                               QStringLiteral("镀锌角码加厚型不锈钢螺栓螺母套装"));
    cell->wordWrap = false;
    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    PageCollector pages;
    ASSERT_TRUE(engine.preparePages(pages));
    const PagePrimitive* drawn = Items(pages.pages.at(0), QStringLiteral("Cell")).value(0);
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(drawn->overflowed);
    EXPECT_EQ(PagePainter::textLines(*drawn).join(QString()), cell->text);
    const QImage image = PngPageSink::renderPage(pages.pages.at(0), 254);
    const auto [first, last] = InkColumns(image, 100, 180);
    EXPECT_GE(first, 100);
    EXPECT_GT(last, 250); // the box is filled …
    EXPECT_LE(last, 300); // … and nothing runs past its right edge at 30 mm
}

TEST(ReportObjects, ChartsAreDrawnFromTheirDataset)
{
    ReportTemplate report;
    ReportBand* band = AddBand(*AddPage(report, 120, 90), BandKind::ReportSummary, QStringLiteral("S"), 70);
    auto* chart = AddObject<ChartObject>(report, *band, QStringLiteral("Chart1"), {10, 0, 90, 60});
    chart->dataset = QStringLiteral("Stat");
    chart->categoryField = QStringLiteral("Month");
    chart->valueField = QStringLiteral("Money");
    chart->title = QStringLiteral("月销售额");
    InstallChartDrawing();
    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.setDataset(std::make_unique<MemoryDataset>(QStringLiteral("Stat"), QStringList{"Month", "Money"},
                                                      QList<QVariantList>{{"一月", 120}, {"二月", 80}, {"三月", 200}}));
    PageCollector pages;
    ASSERT_TRUE(engine.preparePages(pages));
    ASSERT_EQ(pages.pages[0].items.size(), 1u);
    const PagePrimitive& drawn = pages.pages[0].items[0];
    EXPECT_EQ(drawn.kind, PagePrimitive::Kind::Drawing);
    ASSERT_FALSE(drawn.drawing.isNull());

    const QImage image = PngPageSink::renderPage(pages.pages[0], 127); // 5 dots a mm
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                (drawn.rect.contains(QPointF(x / 5.0, y / 5.0)) ? inside : outside)++;
    EXPECT_GT(inside, 2000);
    EXPECT_EQ(outside, 0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(engine.exportPdf(pdf));
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("月销售额"))) << text.toStdString(); // vector, with its text
    EXPECT_TRUE(text.contains(QStringLiteral("二月")));
}
