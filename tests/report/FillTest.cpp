#include "ReportTestSupport.h"

#include "report/ChineseConverter.h"
#include "report/PagePainter.h"
#include "report/ReportEngine.h"

#include <gtest/gtest.h>

using namespace qm::report;
using namespace qm::report::test;

namespace {

const QDateTime JobTime(QDate(2024, 5, 6), QTime(9, 30));

std::vector<PreparedPage> Fill(ReportEngine& engine)
{
    PageCollector pages;
    EXPECT_TRUE(engine.preparePages(pages)) << engine.warnings().join(u'\n').toStdString();
    return std::move(pages.pages);
}

// Compares with fixtures/<name>; QM_UPDATE_GOLDEN=1 writes the file instead.
void ExpectGolden(const QString& name, const QString& actual)
{
    if (qEnvironmentVariableIsSet("QM_UPDATE_GOLDEN")) {
        QFile file(FixturePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual.toUtf8());
        return;
    }
    const QString expected = QString::fromUtf8(ReadFixture(name));
    ASSERT_FALSE(expected.isEmpty()) << "missing golden file " << name.toStdString();
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

class NoteFill : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(engine.loadTemplate(ReadFixture(QStringLiteral("note.json")), &error)) << error.toStdString();
        engine.setDataset(Lines(QStringLiteral("FSaleXSD.XSReport"), 3));
        engine.variables().set(QStringLiteral("公司名称"), QStringLiteral("某某商贸有限公司"));
        engine.variables().set(QStringLiteral("现金"), QStringLiteral("√"));
        engine.variables().set(QStringLiteral("月结"), QVariant());
        engine.variables().set(QStringLiteral("联色说明"), QStringLiteral("①白存根②红客户"));
        engine.setJobTime(JobTime);
    }
    ReportEngine engine;
};

} // namespace

TEST_F(NoteFill, ProducesTheExpectedPrimitives)
{
    const std::vector<PreparedPage> pages = Fill(engine);
    QString dump;
    for (const PreparedPage& page : pages)
        dump += Dump(page);
    ExpectGolden(QStringLiteral("note.golden"), dump);
    EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join(u'\n').toStdString();
}

TEST_F(NoteFill, EachCopyIsFilledFromTheSameDataUnderItsOwnName)
{
    engine.reportTemplate()->copies = {QStringLiteral("存根联"), QStringLiteral("客户联"), QStringLiteral("回单联")};
    const std::vector<PreparedPage> pages = Fill(engine);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i].copyIndex, i);
        EXPECT_EQ(pages[i].copyName, engine.reportTemplate()->copies[i]);
        EXPECT_EQ(Texts(pages[i], QStringLiteral("CopyName")), QStringList{pages[i].copyName});
        EXPECT_EQ(Texts(pages[i], QStringLiteral("PageNo")), QStringList{QStringLiteral("第1页 共1页")});
        EXPECT_EQ(Texts(pages[i], QStringLiteral("SumMoneyN")), QStringList{QStringLiteral("合计：15.00")});
    }
    EXPECT_EQ(engine.pageCount(), 3);

    // No copies named: one unnamed copy.
    engine.reportTemplate()->copies.clear();
    const std::vector<PreparedPage> single = Fill(engine);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].copyName, QString());
}

TEST_F(NoteFill, PageCountPassRunsOnlyWhenTheTemplatePrintsIt)
{
    engine.setDataset(Lines(QStringLiteral("FSaleXSD.XSReport"), 9)); // 4 rows a page: 3 pages a copy
    std::vector<PreparedPage> pages = Fill(engine);
    ASSERT_EQ(pages.size(), 6u);
    EXPECT_EQ(engine.lastJobPasses(), 3); // the count, then two copies
    QStringList numbers;
    for (const PreparedPage& page : pages) {
        numbers += Texts(page, QStringLiteral("PageNo"));
        EXPECT_EQ(page.pageCount, 3);
    }
    EXPECT_EQ(numbers, (QStringList{"第1页 共3页", "第2页 共3页", "第3页 共3页", "第1页 共3页", "第2页 共3页", "第3页 共3页"}));

    engine.reportTemplate()->findObjectAs<TextObject>(QStringLiteral("PageNo"))->text = QStringLiteral("第[_RM_Page]页");
    pages = Fill(engine);
    EXPECT_EQ(pages.size(), 6u);
    EXPECT_EQ(engine.lastJobPasses(), 2);
    EXPECT_EQ(pages[0].pageCount, 0); // not known without the extra pass
}

TEST_F(NoteFill, FixedLineFormsFillEveryPageToItsRows)
{
    // 4 rows per form: 9 lines make 4 + 4 + 1 lines with 3 blank rows on the last form.
    engine.reportTemplate()->copies.clear();
    engine.setDataset(Lines(QStringLiteral("FSaleXSD.XSReport"), 9));
    const std::vector<PreparedPage> pages = Fill(engine);
    ASSERT_EQ(pages.size(), 3u);
    const QList<int> textRows{4, 4, 1};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(Items(pages[p], QStringLiteral("Name")).size(), 4) << "page " << p + 1; // ruling of every row
        EXPECT_EQ(Texts(pages[p], QStringLiteral("Qty")).size(), textRows[p]) << "page " << p + 1;
    }
    // Blank rows keep their frames but print no text.
    const auto names = Items(pages[2], QStringLiteral("Name"));
    EXPECT_EQ(names[0]->text, QStringLiteral("9. 商品9"));
    EXPECT_TRUE(names[3]->text.isEmpty());
    EXPECT_EQ(names[3]->borders, AllBorders);
    // The page footer sums the rows printed so far; the last one holds the whole note.
    EXPECT_EQ(Texts(pages[0], QStringLiteral("SumMoneyN")), QStringList{"合计：25.00"});
    EXPECT_EQ(Texts(pages[2], QStringLiteral("SumMoneyN")), QStringList{"合计：112.50"});
    EXPECT_EQ(Texts(pages[2], QStringLiteral("SumMoneyC")), QStringList{"大写：壹佰壹拾贰元伍角整"});
    // The header shows the row about to print: the same note on every page.
    for (const PreparedPage& page : pages)
        EXPECT_EQ(Texts(page, QStringLiteral("FBillNo")), QStringList{"单号：XS0001"});

    // No rows at all: a form of blank lines, still with its header and footer.
    engine.setDataset(Lines(QStringLiteral("FSaleXSD.XSReport"), 0));
    const std::vector<PreparedPage> empty = Fill(engine);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(Items(empty[0], QStringLiteral("Name")).size(), 4);
    EXPECT_EQ(Texts(empty[0], QStringLiteral("SumMoneyN")), QStringList{"合计：0.00"});
}

TEST_F(NoteFill, MissingDatasetsAndBadExpressionsAreReportedNotFatal)
{
    engine.removeDataset(QStringLiteral("FSaleXSD.XSReport"));
    engine.reportTemplate()->findObjectAs<TextObject>(QStringLiteral("Memo1"))->text = QStringLiteral("[公司名称 送货单");
    engine.reportTemplate()->copies.clear();
    const std::vector<PreparedPage> pages = Fill(engine);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Texts(pages[0], QStringLiteral("Memo1")), QStringList{"[公司名称 送货单"}); // printed as typed
    const QString warnings = engine.warnings().join(u'\n');
    EXPECT_TRUE(warnings.contains(QStringLiteral("Memo1"))) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("找不到数据集“FSaleXSD.XSReport”"))) << warnings.toStdString();
}

TEST_F(NoteFill, DatasetNamesMatchWithoutCaseAndWithoutTheirOwner)
{
    engine.removeDataset(QStringLiteral("FSaleXSD.XSReport"));
    engine.setDataset(Lines(QStringLiteral("xsreport"), 2));
    engine.reportTemplate()->copies.clear();
    const std::vector<PreparedPage> pages = Fill(engine);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Texts(pages[0], QStringLiteral("Qty")), (QStringList{"1", "2"}));
}

// ------------------------------------------------------------------ pagination

namespace {

// A4-like strip: header 15, rows of `rowHeight`, footer 20, summary 10.
std::unique_ptr<ReportTemplate> ListTemplate(double rowHeight)
{
    auto report = std::make_unique<ReportTemplate>();
    ReportPage* page = AddPage(*report, 100, 120);
    ReportBand* title = AddBand(*page, BandKind::ReportTitle, QStringLiteral("Title"), 12);
    AddText(*report, *title, QStringLiteral("TitleText"), {0, 0, 90, 10}, QStringLiteral("总额 [SUM([L.\"Money\"])]"));
    ReportBand* header = AddBand(*page, BandKind::PageHeader, QStringLiteral("Header"), 15);
    AddText(*report, *header, QStringLiteral("HeaderText"), {0, 0, 90, 10}, QStringLiteral("页眉 [L.\"Code\"]"));
    ReportBand* rows = AddBand(*page, BandKind::MasterData, QStringLiteral("Rows"), rowHeight, QStringLiteral("L"));
    AddText(*report, *rows, QStringLiteral("Row"), {0, 0, 90, rowHeight}, QStringLiteral("[L.\"Code\"]"));
    ReportBand* summary = AddBand(*page, BandKind::ReportSummary, QStringLiteral("Summary"), 10);
    AddText(*report, *summary, QStringLiteral("Total"), {0, 0, 90, 10}, QStringLiteral("合计 [SUM([L.\"Money\"])]"));
    ReportBand* footer = AddBand(*page, BandKind::PageFooter, QStringLiteral("Footer"), 20);
    AddText(*report, *footer, QStringLiteral("FooterText"), {0, 0, 90, 20}, QStringLiteral("第[_RM_Page]页"));
    return report;
}

// Every flowing item above the footer's top; the footer at the bottom margin.
void ExpectFooterClear(const std::vector<PreparedPage>& pages)
{
    for (const PreparedPage& page : pages) {
        const auto footer = Items(page, QStringLiteral("FooterText"));
        ASSERT_EQ(footer.size(), 1);
        EXPECT_DOUBLE_EQ(footer[0]->rect.bottom(), page.size.height() - 5);
        for (const PagePrimitive& item : page.items) {
            if (item.objectName != QStringLiteral("FooterText")) {
                EXPECT_LE(item.rect.bottom(), footer[0]->rect.top() + 1e-9)
                    << item.objectName.toStdString() << " on page " << page.pageNumber;
            }
        }
    }
}

} // namespace

TEST(ReportPagination, RowsFlowOverPagesWithoutTouchingTheFooter)
{
    // Page 120 with 5 mm margins: flow from 5 to 95 (footer 95–115).
    // Page 1: title 12 + header 15 leaves 63 mm: 6 rows of 10. Later pages: 75 mm: 7 rows.
    struct Case {
        int rows;
        int pages;
        QList<int> rowsPerPage;
    };
    const QList<Case> cases{
        {0, 1, {0}},             // title, header, summary, footer only
        {1, 1, {1}},
        {5, 1, {5}},             // summary (10) still fits under 5 rows
        {6, 2, {6, 0}},          // rows fill page 1 exactly: the summary moves on
        {7, 2, {6, 1}},
        {12, 2, {6, 6}},
        {13, 3, {6, 7, 0}},      // page 2 full: the summary moves on again
        {20, 4, {6, 7, 7, 0}},
    };
    for (const Case& c : cases) {
        ReportEngine engine;
        engine.setTemplate(ListTemplate(10));
        engine.setDataset(Lines(QStringLiteral("L"), c.rows));
        const std::vector<PreparedPage> pages = Fill(engine);
        ASSERT_EQ(int(pages.size()), c.pages) << c.rows << " rows";
        ExpectFooterClear(pages);
        QStringList printed;
        for (int p = 0; p < c.pages; ++p) {
            EXPECT_EQ(Texts(pages[p], QStringLiteral("Row")).size(), c.rowsPerPage[p]) << c.rows << " rows, page " << p + 1;
            printed += Texts(pages[p], QStringLiteral("Row"));
            EXPECT_EQ(Texts(pages[p], QStringLiteral("TitleText")).size(), p == 0 ? 1 : 0);
            EXPECT_EQ(Texts(pages[p], QStringLiteral("FooterText")), QStringList{QStringLiteral("第%1页").arg(p + 1)});
        }
        QStringList expected;
        for (int i = 1; i <= c.rows; ++i)
            expected.append(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(printed, expected) << "every row once, in order";
        // The title sums the whole dataset ahead of the rows; the summary the rows printed.
        const double total = c.rows * (c.rows + 1) / 2 * 2.5;
        EXPECT_EQ(Texts(pages[0], QStringLiteral("TitleText")), QStringList{QStringLiteral("总额 %1").arg(total)});
        EXPECT_EQ(Texts(pages.back(), QStringLiteral("Total")), QStringList{QStringLiteral("合计 %1").arg(total)});
    }
}

// A list handed over under a shorter or longer name than its template gives
// it (the statistics hand "fhrbb_kh" to "FSaleXSD_Report.fhrbb_kh") still
// sums the rows it prints.
TEST(ReportPagination, TotalsCountTheRowsWhateverNameTheDatasetCameUnder)
{
    for (const char* name : {"L", "Owner.L", "l"}) {
        SCOPED_TRACE(name);
        ReportEngine engine;
        engine.setTemplate(ListTemplate(10));
        engine.setDataset(Lines(QString::fromLatin1(name), 13));
        const std::vector<PreparedPage> pages = Fill(engine);
        const double total = 13 * 14 / 2 * 2.5;
        EXPECT_EQ(Texts(pages.back(), QStringLiteral("Total")), QStringList{QStringLiteral("合计 %1").arg(total)});
    }
}

TEST(ReportPagination, ABandTallerThanThePagePrintsOnAPageOfItsOwn)
{
    ReportEngine engine;
    engine.setTemplate(ListTemplate(80)); // more than the 75 mm a page has
    engine.setDataset(Lines(QStringLiteral("L"), 3));
    const std::vector<PreparedPage> pages = Fill(engine);
    ASSERT_EQ(pages.size(), 4u); // one row a page, the summary after the last
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(Texts(pages[p], QStringLiteral("Row")).size(), 1);
}

TEST(ReportPagination, GroupsWithFootersNewPagesAndRepeatedHeaders)
{
    ReportTemplate report;
    ReportPage* page = AddPage(report, 100, 80); // flow 5–75 (no footer)
    ReportBand* header = AddBand(*page, BandKind::GroupHeader, QStringLiteral("GH"), 10);
    header->groupExpression = QStringLiteral("[L.\"BillCode\"]");
    header->startNewPage = true;
    header->reprintHeader = true;
    AddText(report, *header, QStringLiteral("GroupTitle"), {0, 0, 90, 10}, QStringLiteral("单号 [L.\"BillCode\"]"));
    ReportBand* rows = AddBand(*page, BandKind::MasterData, QStringLiteral("Rows"), 10, QStringLiteral("L"));
    rows->fillToRows = 3;
    AddText(report, *rows, QStringLiteral("Row"), {0, 0, 90, 10}, QStringLiteral("[_RM_Line] [L.\"Name\"]"));
    ReportBand* footer = AddBand(*page, BandKind::GroupFooter, QStringLiteral("GF"), 10);
    AddText(report, *footer, QStringLiteral("GroupSum"), {0, 0, 90, 10}, QStringLiteral("小计 [SUM([L.\"Money\"])]"));

    // Three notes in one dataset: 2 lines, 5 lines, 1 line.
    auto data = std::make_unique<MemoryDataset>(QStringLiteral("L"), QStringList{"BillCode", "Name", "Money"});
    const QList<QPair<QString, int>> notes{{"A", 2}, {"B", 5}, {"C", 1}};
    for (const auto& [code, lines] : notes)
        for (int i = 1; i <= lines; ++i)
            data->appendRow({code, QStringLiteral("%1-%2").arg(code).arg(i), 10});

    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.setDataset(std::move(data));
    const std::vector<PreparedPage> pages = Fill(engine);
    // A: one page; B: 3 rows, then 2 on a second page; C: one page.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(Texts(pages[0]), (QStringList{"单号 A", "1 A-1", "2 A-2", "小计 20"}));
    EXPECT_EQ(Texts(pages[1]), (QStringList{"单号 B", "1 B-1", "2 B-2", "3 B-3"}));
    EXPECT_EQ(Texts(pages[2]), (QStringList{"单号 B", "4 B-4", "5 B-5", "小计 50"})); // header again
    EXPECT_EQ(Texts(pages[3]), (QStringList{"单号 C", "1 C-1", "小计 10"}));
    // Each form is filled to its three rows before the group's footer.
    for (int p : {0, 2, 3})
        EXPECT_DOUBLE_EQ(Items(pages[p], QStringLiteral("GroupSum"))[0]->rect.top(), 5 + 10 + 3 * 10) << "page " << p + 1;
}

TEST(ReportPagination, KeepTogetherMovesAWholeGroupToTheNextPage)
{
    ReportTemplate report;
    ReportPage* page = AddPage(report, 100, 80); // flow 5–75: 70 mm
    ReportBand* header = AddBand(*page, BandKind::GroupHeader, QStringLiteral("GH"), 10);
    header->groupExpression = QStringLiteral("[L.\"BillCode\"]");
    header->keepTogether = true;
    AddText(report, *header, QStringLiteral("GroupTitle"), {0, 0, 90, 10}, QStringLiteral("[L.\"BillCode\"]"));
    ReportBand* rows = AddBand(*page, BandKind::MasterData, QStringLiteral("Rows"), 10, QStringLiteral("L"));
    AddText(report, *rows, QStringLiteral("Row"), {0, 0, 90, 10}, QStringLiteral("[L.\"Name\"]"));

    auto data = std::make_unique<MemoryDataset>(QStringLiteral("L"), QStringList{"BillCode", "Name"});
    for (int i = 1; i <= 3; ++i)
        data->appendRow({QStringLiteral("A"), QStringLiteral("A-%1").arg(i)}); // 40 mm
    for (int i = 1; i <= 3; ++i)
        data->appendRow({QStringLiteral("B"), QStringLiteral("B-%1").arg(i)}); // 40 mm: only 30 left

    for (bool keep : {true, false}) {
        header->keepTogether = keep;
        ReportEngine engine;
        engine.setTemplate(std::make_unique<ReportTemplate>(report));
        auto copy = std::make_unique<MemoryDataset>(*data);
        engine.setDataset(std::move(copy));
        const std::vector<PreparedPage> pages = Fill(engine);
        ASSERT_EQ(pages.size(), 2u);
        if (keep)
            EXPECT_EQ(Texts(pages[1]), (QStringList{"B", "B-1", "B-2", "B-3"}));
        else
            EXPECT_EQ(Texts(pages[1]), (QStringList{"B-3"}));
    }
}

TEST(ReportPagination, DetailRowsFollowTheirMasterThroughTheLink)
{
    ReportTemplate report;
    ReportPage* page = AddPage(report, 100, 200);
    ReportBand* master = AddBand(*page, BandKind::MasterData, QStringLiteral("M"), 8, QStringLiteral("Notes"));
    AddText(report, *master, QStringLiteral("Note"), {0, 0, 90, 8}, QStringLiteral("[Notes.\"Code\"]"));
    ReportBand* detail = AddBand(*page, BandKind::DetailData, QStringLiteral("D"), 6, QStringLiteral("Lines"));
    AddText(report, *detail, QStringLiteral("Line"), {5, 0, 85, 6}, QStringLiteral("[_RM_Line]:[Lines.\"Name\"]"));
    ReportBand* summary = AddBand(*page, BandKind::ReportSummary, QStringLiteral("S"), 8);
    AddText(report, *summary, QStringLiteral("Total"), {0, 0, 90, 8},
            QStringLiteral("[COUNT([Lines.\"Name\"])] 行 [SUM([Lines.\"Qty\"])]"));

    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.setDataset(std::make_unique<MemoryDataset>(QStringLiteral("Notes"), QStringList{"Code"},
                                                      QList<QVariantList>{{"N1"}, {"N2"}, {"N3"}}));
    engine.setDataset(std::make_unique<MemoryDataset>(
        QStringLiteral("Lines"), QStringList{"Note", "Name", "Qty"},
        QList<QVariantList>{{"N1", "a", 1}, {"N2", "b", 2}, {"N1", "c", 3}, {"N3", "d", 4}}));
    engine.linkDetail(QStringLiteral("Lines"), QStringLiteral("Note"), QStringLiteral("Notes"), QStringLiteral("Code"));
    const std::vector<PreparedPage> pages = Fill(engine);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Texts(pages[0]), (QStringList{"N1", "1:a", "2:c", "N2", "1:b", "N3", "1:d", "4 行 10"}));
}

// ------------------------------------------------------------------ values

TEST(ReportValues, TraditionalCharactersThroughTheInstalledDictionary)
{
    const ChineseConverter& converter = ChineseConverter::standard();
    ASSERT_NE(&converter, &ChineseConverter::unchanged()) << "OpenCC dictionary not found";
    const QList<QPair<QString, QString>> cases{
        {"标准模板", "標準模板"},
        {"某某商贸有限公司", "某某商貿有限公司"},
        {"送货单 客户联", "送貨單 客戶聯"},
        {"发票", "發票"},
        {"头发", "頭髮"}, // by phrase, not character by character
        {"ABC 123，。", "ABC 123，。"},
        {"", ""},
    };
    for (const auto& [simplified, traditional] : cases)
        EXPECT_EQ(converter.toTraditional(simplified), traditional) << simplified.toStdString();

    OpenCcConverter missing(QStringLiteral("no-such-config.json"));
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(missing.toTraditional(QStringLiteral("发票")), QStringLiteral("发票"));

    // Through a template, as the traditional note prints the company name.
    ReportTemplate report;
    ReportBand* band = AddBand(*AddPage(report, 100, 50), BandKind::ReportTitle, QStringLiteral("T"), 10);
    AddText(report, *band, QStringLiteral("Memo1"), {0, 0, 90, 10}, QStringLiteral("[DGBToBig5([公司名称])]"));
    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.variables().set(QStringLiteral("公司名称"), QStringLiteral("广东华强贸易"));
    const std::vector<PreparedPage> pages = Fill(engine);
    EXPECT_EQ(Texts(pages[0]), QStringList{QStringLiteral("廣東華強貿易")});
}

TEST(ReportValues, SharedVariablesKeepTheirValuesAcrossEngines)
{
    ReportVariables shared;
    shared.set(QStringLiteral("上次欠款"), 100);
    ReportTemplate report;
    ReportBand* band = AddBand(*AddPage(report, 100, 50), BandKind::ReportTitle, QStringLiteral("T"), 10);
    AddText(report, *band, QStringLiteral("Debt"), {0, 0, 90, 10}, QStringLiteral("[上次欠款]/[累计欠款]/[Date]"));
    ReportEngine engine;
    engine.setVariables(&shared);
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.setJobTime(JobTime);
    EXPECT_EQ(Texts(Fill(engine)[0]), QStringList{"100//2024-05-06"}); // unset prints nothing
    engine.variables().set(QStringLiteral("累计欠款"), 170);
    EXPECT_EQ(shared.value(QStringLiteral("累计欠款")).toInt(), 170);
}

// ------------------------------------------------------------------ text layout

TEST(ReportTextLayout, WrapsAtTheBoxWidthTheSameWayForEveryDevice)
{
    PagePrimitive text = PagePrimitive::makeText(QRectF(0, 0, 30, 40), QStringLiteral("送货地址：广东省深圳市南山区科技园南区十二栋三楼"));
    const QStringList lines = PagePainter::textLines(text);
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()), text.text);
    const QSizeF size = PagePainter::measureText(text.text, text.font, 30, true);
    EXPECT_LE(size.width(), 30.0);
    const double lineHeight = PagePainter::measureText(QStringLiteral("送"), text.font, 30, true).height();
    EXPECT_NEAR(size.height(), lines.size() * lineHeight, 0.01);

    text.wordWrap = false;
    EXPECT_EQ(PagePainter::textLines(text), QStringList{text.text});
    text.text = QStringLiteral("第一行\n第二行");
    EXPECT_EQ(PagePainter::textLines(text), (QStringList{"第一行", "第二行"}));

    // Turned a quarter, the text runs along the box's height.
    PagePrimitive turned = PagePrimitive::makeText(QRectF(0, 0, 6, 60), QStringLiteral("①白存根②红客户③黄回单"));
    turned.rotation = 90;
    EXPECT_EQ(PagePainter::textLines(turned).size(), 1);
    turned.rotation = 0;
    EXPECT_GT(PagePainter::textLines(turned).size(), 1);
}

// ------------------------------------------------------------------ text that does not fit

namespace {

// The memo of a 40 × 6.5 mm cell at 9 pt (6 pt at the least), filled with
// the text given.
PagePrimitive FilledCell(const QString& text, bool wordWrap)
{
    ReportTemplate report;
    ReportBand* band = AddBand(*AddPage(report, 100, 50), BandKind::ReportTitle, QStringLiteral("Title"), 10);
    TextObject* cell = AddText(report, *band, QStringLiteral("Cell"), {0, 0, 40, 6.5}, QStringLiteral("[品名]"));
    cell->fontSize = 9;
    cell->minFontSize = 6;
    cell->wordWrap = wordWrap;
    ReportEngine engine;
    engine.setTemplate(std::make_unique<ReportTemplate>(report));
    engine.variables().set(QStringLiteral("品名"), text);
    const std::vector<PreparedPage> pages = Fill(engine);
    const QList<const PagePrimitive*> items = Items(pages.at(0), QStringLiteral("Cell"));
    return items.isEmpty() ? PagePrimitive() : *items.front();
}

} // namespace

TEST(ReportTextLayout, EveryTextShrinksThenWrapsAndOnlyThenIsMarked)
{
    const QString fits = QStringLiteral("不锈钢合页");                             // one line at 9 pt
    const QString longer = QStringLiteral("加厚型不锈钢多功能厨房置物架三层款"); // two lines at 9 pt
    const QString twoLines = longer + QStringLiteral("加厚型不锈钢多功能"); // wider than the cell even at 6 pt
    const QString endless = longer.repeated(4);                               // more than two lines at 6 pt
    enum Size { Kept, Shrunk, AtMinimum };
    struct Case {
        const char* what;
        const QString& text;
        bool wordWrap;
        Size size;
        bool wrapped;
        bool overflowed;
    };
    const Case cases[] = {
        {"short text", fits, true, Kept, true, false},
        {"short line", fits, false, Kept, false, false},
        {"long text", longer, true, Shrunk, true, false},
        {"long line stays one line", longer, false, Shrunk, false, false},
        {"line too wide at the minimum wraps", twoLines, false, Shrunk, true, false},
        {"text too long even at the minimum", endless, true, AtMinimum, true, true},
        {"line too long even wrapped", endless, false, AtMinimum, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PagePrimitive cell = FilledCell(c.text, c.wordWrap);
        ASSERT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.overflowed, c.overflowed);
        EXPECT_EQ(cell.wordWrap, c.wrapped);
        EXPECT_EQ(PagePainter::textFits(cell), !c.overflowed);
        // Nothing is left out of what is drawn.
        EXPECT_EQ(PagePainter::textLines(cell).join(QString()), c.text);
        switch (c.size) {
        case Kept: EXPECT_EQ(cell.font.pointSize, 9); break;
        case AtMinimum: EXPECT_EQ(cell.font.pointSize, 6); break;
        case Shrunk: {
            EXPECT_LT(cell.font.pointSize, 9);
            EXPECT_GE(cell.font.pointSize, 6);
            // The largest that fits: half a point more does not.
            PagePrimitive larger = cell;
            larger.font.pointSize += 0.5;
            EXPECT_FALSE(PagePainter::textFits(larger));
            break;
        }
        }
    }
}
