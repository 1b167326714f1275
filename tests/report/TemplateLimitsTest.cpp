/*
 * Checks the limits that keep template input from exhausting the parser, the loader or the filler.
 * The first test parses expressions at and just past the nesting and length limits and reads the
 * ExpressionError that each parse fills in. The second edits a known-good fixture by text
 * substitution and feeds each variant to ReportTemplate::load, expecting refusals whose message
 * names the offending object. The third fills a compiled fixture under a small page limit and
 * checks that the run stops there.
 */
#include "ReportTestSupport.h"

#include "report/Expression.h"
#include "report/ReportEngine.h"
#include "report/ReportFill.h"
#include "report/SimpleEvalContext.h"
#include "report/TemplateLimits.h"

#include <gtest/gtest.h>

using namespace qm::report;
using namespace qm::report::test;

namespace {

// Builds depth opening marks, a single 1, then depth closing marks; Nested(3) gives "(((1)))", so
// depth is exactly the nesting level the parser meets.
QString Nested(int depth, const char* open = "(", const char* close = ")")
{
    return QString::fromLatin1(open).repeated(depth) + u'1' + QString::fromLatin1(close).repeated(depth);
}

TEST(TemplateLimits, ExpressionsNestAtMost64DeepAndHoldAtMost10000Characters)
{
    struct Case {
        const char* what;
        QString text;
        bool accepted;
    };
    // "1+" is two characters, so 4999 repeats give 9998 and the final 1 makes 9999, one under the
    // limit; appending "+1" below gives 10 001, which must be refused.
    const QString flat = QStringLiteral("1+").repeated(4999) + u'1'; // 9 999 characters, 5 000 terms
    // Each nesting form is tried at 65 (brackets, calls, unary minus, NOT) beside parentheses at
    // 64 and 65, so every kind of nesting counts toward the same depth limit.
    const Case cases[] = {
        {"64 parentheses", Nested(64), true},
        {"65 parentheses", Nested(65), false},
        {"10 000 parentheses", Nested(10000), false},
        {"65 brackets", Nested(65, "[", "]"), false},
        {"65 function calls", QStringLiteral("Trim(").repeated(65) + u'1' + QStringLiteral(")").repeated(65), false},
        {"65 signs", QStringLiteral("-").repeated(65) + u'1', false},
        {"65 NOTs", QStringLiteral("NOT ").repeated(65) + u'1', false},
        {"a long flat sum", flat, true},
        {"one character too many", flat + QStringLiteral("+1"), false},
        {"60 000 flat terms", QStringLiteral("1+").repeated(60000) + u'1', false},
    };
    for (const Case& c : cases) {
        ExpressionError error;
        const Expression e = Expression::parse(c.text, &error);
        EXPECT_EQ(e.isValid(), c.accepted) << c.what << ": " << error.message.toStdString();
        // beyondLimit must be set exactly when the text is refused, which tells a limit refusal
        // apart from a plain syntax error and leaves the flag clear on accepted text.
        EXPECT_EQ(error.beyondLimit, !c.accepted) << c.what;
        if (!c.accepted)
            EXPECT_FALSE(error.message.isEmpty()) << c.what;
    }
    // The longest flat sum the limit lets through still evaluates (no stack trouble).
    EXPECT_EQ(Expression::parse(flat).evaluate(SimpleEvalContext()).toInt(), 5000);
}

TEST(TemplateLimits, LoaderRefusesWhatWouldCrashOrStallNamingTheObject)
{
    // Every case below is this fixture with one substring changed; loading it unchanged first
    // shows that any refusal below comes from the edit alone.
    const QByteArray good = ReadFixture(QStringLiteral("note.json"));
    ASSERT_TRUE(ReportTemplate::load(good));
    auto replaced = [&](const char* from, const QString& to) {
        QByteArray copy = good;
        // Catches a replacement that matches nothing, which would leave the fixture valid and let
        // an accepted case pass for the wrong reason.
        EXPECT_TRUE(copy.contains(from)) << from;
        return copy.replace(from, to.toUtf8());
    };
    struct Case {
        const char* what;
        QByteArray data;
        const char* errorPart; // nullptr: accepted
    };
    // Escapes any double quote so the expression can sit inside a JSON string value.
    const QString deep = Nested(100).replace(u'"', QStringLiteral("\\\""));
    // A null errorPart means the file must load; otherwise it must fail with a message containing
    // the object or page name, e.g. 999 fill rows loads while 1000 and 2147483647 both name
    // MasterData1.
    const Case cases[] = {
        {"band of no height", replaced("\"name\": \"MasterData1\", \"height\": 6", "\"name\": \"MasterData1\", \"height\": 0"), "MasterData1"},
        {"band of negative height", replaced("\"name\": \"MasterData1\", \"height\": 6", "\"name\": \"MasterData1\", \"height\": -6"), "MasterData1"},
        {"fill to 999 rows", replaced("\"fillToRows\": 4", "\"fillToRows\": 999"), nullptr},
        {"fill to 1000 rows", replaced("\"fillToRows\": 4", "\"fillToRows\": 1000"), "MasterData1"},
        {"fill to 2^31-1 rows", replaced("\"fillToRows\": 4", "\"fillToRows\": 2147483647"), "MasterData1"},
        {"deep expression", replaced("\"text\": \"[公司名称]送货单\"", QStringLiteral("\"text\": \"[%1]\"").arg(deep)), "Memo1"},
        {"long text", replaced("\"text\": \"[公司名称]送货单\"", QStringLiteral("\"text\": \"%1\"").arg(QString(10001, u'字'))), "Memo1"},
        {"font of 0 points", replaced("\"fontSize\": 14", "\"fontSize\": 0"), "Memo1"},
        {"smallest font of 6 points", replaced("\"fontSize\": 14", "\"fontSize\": 14, \"shrinkToFit\": true, \"minFontSize\": 6"), nullptr},
        {"smallest font of 0 points", replaced("\"fontSize\": 14", "\"fontSize\": 14, \"minFontSize\": 0"), "Memo1"},
        {"smallest font of 1001 points", replaced("\"fontSize\": 14", "\"fontSize\": 14, \"minFontSize\": 1001"), "Memo1"},
        {"huge position", replaced("\"name\": \"Memo1\", \"left\": 0", "\"name\": \"Memo1\", \"left\": 1e308"), "Memo1"},
        {"paper of 1 mm", replaced("\"paperWidth\": 120", "\"paperWidth\": 1"), "Page1"},
    };
    for (const Case& c : cases) {
        QString error;
        const auto report = ReportTemplate::load(c.data, &error);
        if (!c.errorPart) {
            EXPECT_TRUE(report) << c.what << ": " << error.toStdString();
            continue;
        }
        EXPECT_FALSE(report) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << c.what << ": " << error.toStdString();
    }
}

TEST(TemplateLimits, AJobStopsAtItsPageLimitWithAMessage)
{
    ReportEngine engine;
    ASSERT_TRUE(engine.loadTemplate(ReadFixture(QStringLiteral("note.json"))));
    // 200 rows need far more than three pages, so the fill is sure to hit the limit of 3 set
    // below.
    engine.setDataset(Lines(QStringLiteral("FSaleXSD.XSReport"), 200));
    const auto compiled = CompiledReport::compile(*engine.reportTemplate());
    FillEnvironment env;
    env.dataset = [&engine](const QString& name) { return engine.dataset(name); };
    env.variables = &engine.variables();
    PageCollector pages;
    FillRequest request;
    request.sink = &pages;
    request.pageLimit = 3;
    const FillResult result = RunFill(*compiled, env, request);
    // Hitting the limit sets both tooManyPages and stopped, and exactly the allowed pages reach
    // the sink, not one more.
    EXPECT_TRUE(result.tooManyPages);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.pages, 3);
    EXPECT_EQ(pages.pages.size(), 3u);
    EXPECT_TRUE(TooManyPagesMessage().contains(QStringLiteral("100000")));
}

} // namespace
