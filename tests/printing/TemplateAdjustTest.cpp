#include "PrintingFixture.h"
#include "../report/ReportTestSupport.h"

#include "printing/TemplateAdjust.h"
#include "report/ReportUnits.h"
#include "report/ReportVariables.h"
#include "store/SessionSettings.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::report;

namespace {

std::unique_ptr<ReportTemplate> load(const QByteArray& json)
{
    QString error;
    auto t = ReportTemplate::load(json, &error);
    EXPECT_TRUE(t) << error.toStdString();
    return t;
}

TextObject* text(ReportTemplate& t, const char* name)
{
    return t.findObjectAs<TextObject>(QLatin1String(name));
}

TEST(TemplateAdjustTest, CompanyTitle)
{
    const double px2 = ScreenPixelsToMm(2);
    const auto geometry = [](double left, double top, double width, double height) {
        const auto n = [](double v) { return QString::number(v, 'g', 17); };
        return QStringLiteral("\"left\": %1, \"top\": %2, \"width\": %3, \"height\": %4")
            .arg(n(left), n(top), n(width), n(height));
    };
    struct Case {
        const char* what;
        QString title;
        QString geometry;
        bool background;
        TitleBounds bounds;
        QString expectedText;
        QRectF expected; // left, top, width, height in mm
    };
    const QRectF ordinary(5, 1, 60, 8);
    const double far = ScreenPixelsToMm(600);
    const QList<Case> cases = {
        {"text becomes the company", "[公司名称]送货单", geometry(5, 1, 60, 8), false,
         TitleBounds::DefaultPrint, "杭州测试有限公司", ordinary},
        {"empty text becomes the company", "", geometry(5, 1, 60, 8), false, TitleBounds::Chooser,
         "杭州测试有限公司", ordinary},
        {"traditional title kept", "  [DGBToBig5([公司名称])] ", geometry(5, 1, 60, 8), false,
         TitleBounds::DefaultPrint, "  [DGBToBig5([公司名称])] ", ordinary},
        {"scanned form keeps everything", "自己的标题", geometry(far, -3, 10, 2), true,
         TitleBounds::DefaultPrint, "自己的标题", QRectF(far, -3, 10, 2)},
        {"far right pulled back by default print", "x", geometry(far, 1, 60, 8), false,
         TitleBounds::DefaultPrint, "杭州测试有限公司", QRectF(px2, 1, 60, 8)},
        {"far right kept by the chooser", "x", geometry(far, 1, 60, 8), false, TitleBounds::Chooser,
         "杭州测试有限公司", QRectF(far, 1, 60, 8)},
        {"just inside 500 px stays", "x", geometry(ScreenPixelsToMm(499), 1, 60, 8), false,
         TitleBounds::DefaultPrint, "杭州测试有限公司", QRectF(ScreenPixelsToMm(499), 1, 60, 8)},
        {"minimums", "x", geometry(-4, -3, 10, 2), false, TitleBounds::Chooser, "杭州测试有限公司",
         QRectF(px2, px2, ScreenPixelsToMm(150), ScreenPixelsToMm(24))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = load(qm::test::NoteTemplateJson(c.title, c.geometry, c.background));
        ApplyCompanyTitle(*t, QStringLiteral("杭州测试有限公司"), c.bounds);
        TextObject* title = text(*t, "Memo1");
        EXPECT_EQ(title->text, c.expectedText);
        EXPECT_NEAR(title->left(), c.expected.left(), 1e-9);
        EXPECT_NEAR(title->top(), c.expected.top(), 1e-9);
        EXPECT_NEAR(title->width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(title->height(), c.expected.height(), 1e-9);
        // Legible unless the form carries its own title.
        EXPECT_EQ(title->fontSize, c.background ? 6 : 9);
        EXPECT_EQ(title->fontColor, c.background ? QColor(Qt::red) : QColor(Qt::black));
        EXPECT_EQ(title->isVisible(), !c.background);
    }

    // A template without the title prints as it is.
    ReportTemplate bare;
    bare.addPage(QStringLiteral("Page1"));
    ApplyCompanyTitle(bare, QStringLiteral("x"), TitleBounds::DefaultPrint);
}

TEST(TemplateAdjustTest, CompanyNamePrintsAsTypedEvenWithBrackets)
{
    for (const char* name : {"深圳[华南]贸易有限公司", "A[1+1]B", "[公司名称", "甲]乙["}) {
        const QString company = QString::fromUtf8(name);
        ReportEngine engine;
        ASSERT_TRUE(engine.loadTemplate(qm::test::NoteTemplateJson()));
        engine.variables().set(QStringLiteral("公司名称"), QStringLiteral("别的名字"));
        ApplyCompanyTitle(*engine.reportTemplate(), company, TitleBounds::DefaultPrint);
        PageCollector pages;
        ASSERT_TRUE(engine.preparePages(pages));
        ASSERT_FALSE(pages.pages.empty());
        EXPECT_EQ(qm::report::test::Texts(pages.pages.front(), QStringLiteral("Memo1")), QStringList{company}) << name;
        EXPECT_TRUE(engine.warnings().filter(QStringLiteral("Memo1")).isEmpty()) << name;
    }
}

TEST(TemplateAdjustTest, FormatsOverlayAndHiddenFields)
{
    auto t = load(qm::test::NoteTemplateJson());
    ApplyReportFormats(*t, {QStringLiteral("0.0"), QStringLiteral("0.000"), QStringLiteral("#,##0.00")});
    EXPECT_EQ(text(*t, "Qty")->displayFormat, QStringLiteral("0.0"));
    EXPECT_EQ(text(*t, "Price")->displayFormat, QStringLiteral("0.000"));
    EXPECT_EQ(text(*t, "Money")->displayFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(text(*t, "SumMoneyN")->displayFormat, QStringLiteral("#,##0.00"));

    const QList<QPair<const char*, HAlign>> alignments = {
        {"0", HAlign::Center}, {"1", HAlign::Spread}, {"2", HAlign::Right}, {"", HAlign::Right}, {"中", HAlign::Right}};
    for (const auto& [setting, expected] : alignments) {
        SessionSettings session;
        session.refresh(1026, QString::fromUtf8(setting));
        auto u = load(qm::test::NoteTemplateJson());
        AlignOverlay(*u, NotePrintSettings::fromSession(session).legendAlignment);
        EXPECT_EQ(text(*u, "Overlay")->horizontalAlignment, expected) << setting;
    }

    ReportVariables variables;
    variables.set(QStringLiteral("上次欠款"), 100);
    HidePrices(*t, variables);
    for (const char* name : {"Price", "Money", "SumMoneyN", "TheHK"})
        EXPECT_EQ(text(*t, name)->text, QString()) << name;
    EXPECT_TRUE(text(*t, "Price")->isVisible()); // emptied, not removed
    EXPECT_FALSE(variables.value(QStringLiteral("上次欠款")).isValid());
    EXPECT_FALSE(text(*t, "Qty")->text.isEmpty());
    EXPECT_FALSE(text(*t, "UserName")->text.isEmpty());
    HideMaker(*t);
    EXPECT_EQ(text(*t, "UserName")->text, QString());
}

} // namespace
