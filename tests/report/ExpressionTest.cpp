#include "report/ChineseConverter.h"
#include "report/Expression.h"
#include "report/ReportVariables.h"
#include "report/SimpleEvalContext.h"
#include "report/TextTemplate.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace qm::report;

namespace {

// A note with three lines, the company record and the variables a note print sets.
class ReportExpression : public ::testing::Test {
protected:
    void SetUp() override
    {
        variables.set(QStringLiteral("公司名称"), QStringLiteral("顺达商贸"));
        variables.set(QStringLiteral("件数"), 3);
        variables.set(QStringLiteral("现金"), QStringLiteral("√"));
        variables.set(QStringLiteral("月结"), QVariant());
        variables.set(QStringLiteral("上次欠款"), QVariant());
        variables.set(QStringLiteral("开始时间"), QStringLiteral("2026-12-05 08:30:00")); // a date as SQLite gives it
        context.setDataset(QStringLiteral("FSaleXSD.XSReport"),
                           {
                               {{"Code", "XS0001"}, {"Name", "螺丝"}, {"Qty", 2}, {"Money", 12.5}, {"B.bz", "急"}},
                               {{"Code", "XS0001"}, {"Name", "螺母"}, {"Qty", 10}, {"Money", 100.0}, {"B.bz", QVariant()}},
                               {{"Code", "XS0001"}, {"Name", "垫片"}, {"Qty", 1}, {"Money", 0.25}, {"B.bz", ""}},
                           });
        context.setDataset(QStringLiteral("DM1.Rmd_CpInfo"), {{{"CPTel", "0571-1234567"}}});
        context.setDataset(QStringLiteral("PgNumbers"), {{{"Amount", "7.5"}}}); // numeric text, as some drivers give it
        context.page = 2;
        context.pages = 5;
        context.line = 3;
        context.copy = QStringLiteral("客户联");
        context.moment = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7));
    }

    QString textOf(const QString& expression)
    {
        ExpressionError error;
        Expression parsed = Expression::parse(expression, &error);
        EXPECT_TRUE(parsed.isValid()) << expression.toStdString() << ": " << error.message.toStdString()
                                      << " at " << error.position;
        return TextTemplate::parse(u'[' + expression + u']').evaluate(context);
    }

    ReportVariables variables;
    SimpleEvalContext context{&variables};
};

} // namespace

TEST(ReportExpressionParse, TreeShowsPrecedenceAndReferences)
{
    struct Case {
        const char* text;
        const char* tree;
    };
    const Case cases[] = {
        {"1 + 2 * 3", "(+ 1 (* 2 3))"},
        {"(1 + 2) * 3", "(* (+ 1 2) 3)"},
        {"10 - 4 - 3", "(- (- 10 4) 3)"},
        {"-2 * 3", "(* (neg 2) 3)"},
        {"7 mod 4 + 9 DIV 2", "(+ (mod 7 4) (div 9 2))"},
        {"1 < 2 AND NOT 3 = 4 OR 5 >= 6", "(or (and (< 1 2) (not (= 3 4))) (>= 5 6))"},
        {"a <> b", "(<> a b)"},
        {"FSaleXSD.XSReport.\"Money\"", "FSaleXSD.XSReport.\"Money\""},
        {"[FSaleXSD.XSReport.\"B.Bz\"]", "FSaleXSD.XSReport.\"B.Bz\""},
        {"XSReport.\"Qty\" * 2", "(* XSReport.\"Qty\" 2)"},
        {"[上次欠款]", "上次欠款"},
        {"上次欠款 + 累计欠款", "(+ 上次欠款 累计欠款)"},
        {"'it''s' + 'x'", "(+ 'it's' 'x')"},
        {"Date", "#date"},
        {"[_RM_Page] / [_rm_totalpages]", "(/ #page #totalpages)"},
        {"LINE() + Page()", "(+ #line #page)"},
        {"_RM_CopyName", "#copyname"},
        {"sum([FSaleXSD.XSReport.\"Money\"])", "(sum FSaleXSD.XSReport.\"Money\")"},
        {"COUNT(FSaleXSD.XSReport.\"Code\")", "(count FSaleXSD.XSReport.\"Code\")"},
        {"IIF([现金] = '√', 1, 0)", "(iif (= 现金 '√') 1 0)"},
        {"DGBToBig5([公司名称])", "(dgbtobig5 公司名称)"},
        {"FormatFloat('#,##0.00', 1.5)", "(formatfloat '#,##0.00' 1.5)"},
        {"CurrToBigNum(SUM([XS.\"Money\"]))", "(currtobignum (sum XS.\"Money\"))"},
    };
    for (const Case& c : cases) {
        ExpressionError error;
        const Expression e = Expression::parse(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(e.isValid()) << c.text << ": " << error.message.toStdString() << " at " << error.position;
        EXPECT_EQ(e.dump(), QString::fromUtf8(c.tree)) << c.text;
    }
}

TEST(ReportExpressionParse, MalformedTextReportsWhere)
{
    struct Case {
        const char* text;
        int position;
    };
    const Case cases[] = {
        {"", 0},
        {"1 +", 3},
        {"(1 + 2", 6},
        {"1 + 2)", 5},
        {"[公司名称", 5},
        {"'open", 0},
        {"FSaleXSD.XSReport.\"Money", 18},
        {"1 # 2", 2},
        {"NoSuchFunc(1)", 0},
        {"IIF(1, 2)", 0},
        {"SUM(3)", 4},
        {"a.", 2},
        {"1 2", 2},
        {"AND 1", 0},
        {"FormatFloat('0.00' 1)", 19},
    };
    for (const Case& c : cases) {
        ExpressionError error;
        EXPECT_FALSE(Expression::parse(QString::fromUtf8(c.text), &error).isValid()) << c.text;
        EXPECT_EQ(error.position, c.position) << c.text << ": " << error.message.toStdString();
        EXPECT_FALSE(error.message.isEmpty()) << c.text;
    }
}

TEST_F(ReportExpression, EvaluatesFieldsVariablesAndFunctions)
{
    context.setCurrentRow(QStringLiteral("FSaleXSD.XSReport"), 1);
    struct Case {
        const char* expression;
        const char* text;
    };
    const Case cases[] = {
        {"FSaleXSD.XSReport.\"Name\"", "螺母"},
        {"fsalexsd.xsreport.\"b.BZ\"", ""}, // names ignore case; the null remark prints nothing
        {"FSaleXSD.XSReport.\"Money\" * FSaleXSD.XSReport.\"Qty\"", "1000"},
        {"DM1.Rmd_CpInfo.\"CPTel\"", "0571-1234567"},
        {"Nowhere.\"Field\"", ""},
        {"公司名称", "顺达商贸"},
        {"[公司名称] + '送货单'", "顺达商贸送货单"},
        {"'共' + [件数] + '件'", "共3件"},
        {"件数 + 1", "4"},
        {"上次欠款", ""},
        {"从未设置", ""},
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3.5"},
        {"7 div 2", "3"},
        {"7 mod 2", "1"},
        {"-FSaleXSD.XSReport.\"Qty\"", "-10"},
        {"1 / 0", ""},
        {"'a' * 2", ""},
        {"PgNumbers.\"Amount\" + 1", "8.5"},
        {"PgNumbers.\"Amount\" > 7", "True"},
        {"SUM([FSaleXSD.XSReport.\"Money\"])", "112.75"},
        {"COUNT([FSaleXSD.XSReport.\"B.bz\"])", "2"},
        {"MAX([FSaleXSD.XSReport.\"Qty\"])", "10"},
        {"FormatFloat('#,##0.00', SUM([FSaleXSD.XSReport.\"Money\"]) * 100)", "11,275.00"},
        {"FormatFloat('0.00', 上次欠款)", ""},
        {"CurrToBigNum(SUM([FSaleXSD.XSReport.\"Money\"]))", "壹佰壹拾贰元柒角伍分"},
        {"CurrToBigNum(上次欠款)", ""},
        {"DGBToBig5([公司名称])", "顺达商贸"},
        {"IIF([现金] = '√', '现金', '挂账')", "现金"},
        {"IIF([月结] = '√', '月结', '')", ""},
        {"IIF(FSaleXSD.XSReport.\"Qty\" >= 10 AND NOT [月结] = '√', 'big', 'small')", "big"},
        {"IIF(0, 1 / 0, 'lazy')", "lazy"},
        {"'b' > 'a'", "True"},
        {"Date", "2026-12-13"},
        {"FormatDateTime('yyyy年M月d日', Date)", "2026年12月13日"},
        {"Time", "09:05:07"},
        {"[_RM_Page] + '/' + [_RM_TotalPages]", "2/5"},
        {"_RM_Line", "3"},
        {"_RM_CopyName", "客户联"},
        {"Trim('  x ')", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(QString::fromUtf8(c.expression)), QString::fromUtf8(c.text)) << c.expression;
}

TEST_F(ReportExpression, TextObjectsMixLiteralTextAndExpressions)
{
    struct Case {
        const char* text;
        const char* format;
        const char* printed;
    };
    const Case cases[] = {
        {"合计：[SUM([FSaleXSD.XSReport.\"Money\"])] 元", "#,##0.00", "合计：112.75 元"},
        {"[FSaleXSD.XSReport.\"Money\"]", "0.00", "12.50"},
        {"上次欠款：[上次欠款]", "#,##0.00", "上次欠款："},
        {"[DGBToBig5([公司名称])]", "", "顺达商贸"},
        {"第[_RM_Page]页 共[_RM_TotalPages]页", "", "第2页 共5页"},
        {"【备注】没有表达式", "", "【备注】没有表达式"},
        {"[Date]", "yyyy/MM/dd", "2026/12/13"},
        {"[开始时间]", "yyyy年MM月dd日", "2026年12月05日"},
        {"[开始时间]", "yyyy-MM-dd HH:mm", "2026-12-05 08:30"},
        {"[公司名称]", "yyyy-MM-dd", "顺达商贸"},
        {"['x]y']", "", "x]y"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ExpressionError error;
        const TextTemplate t = TextTemplate::parse(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(t.isValid()) << c.text << ": " << error.message.toStdString();
        EXPECT_EQ(t.evaluate(context, QString::fromUtf8(c.format)), QString::fromUtf8(c.printed)) << c.text;
    }
    EXPECT_TRUE(TextTemplate::parse(QStringLiteral("共[_RM_TotalPages]页")).usesTotalPages());
    EXPECT_FALSE(TextTemplate::parse(QStringLiteral("[_RM_Page]")).usesTotalPages());
    EXPECT_TRUE(TextTemplate::parse(QStringLiteral("送货单")).isConstant());
}

TEST(ReportTextTemplate, ErrorsPointIntoTheWholeText)
{
    struct Case {
        const char* text;
        int position;
    };
    const Case cases[] = {
        {"合计：[SUM([A.\"x\"])", 3},
        {"abc [1 +] def", 8},
        {"[a][", 3},
        {"x [Nope(1)]", 3},
    };
    for (const Case& c : cases) {
        ExpressionError error;
        EXPECT_FALSE(TextTemplate::parse(QString::fromUtf8(c.text), &error).isValid()) << c.text;
        EXPECT_EQ(error.position, c.position) << c.text << ": " << error.message.toStdString();
    }
}

TEST(ReportVariablesStore, KeepsValuesUntilSetAgainAndIgnoresCase)
{
    ReportVariables variables;
    variables.set(QStringLiteral("Total"), 5);
    variables.set(QStringLiteral("上次欠款"), 100);
    EXPECT_EQ(variables.value(QStringLiteral("TOTAL")), 5);
    variables.set(QStringLiteral("total"), 6);
    EXPECT_EQ(variables.value(QStringLiteral("Total")), 6);
    EXPECT_EQ(variables.names(), (QStringList{"Total", "上次欠款"}));
    variables.set(QStringLiteral("上次欠款"), QVariant());
    EXPECT_TRUE(variables.contains(QStringLiteral("上次欠款")));
    EXPECT_FALSE(variables.value(QStringLiteral("上次欠款")).isValid());
}

TEST(ReportChineseConversion, GoesThroughTheContextsConverter)
{
    struct Swap : ChineseConverter {
        QString toTraditional(const QString& s) const override
        {
            return QString(s).replace(QStringLiteral("贸"), QStringLiteral("貿"));
        }
    } swap;
    ReportVariables variables;
    variables.set(QStringLiteral("公司名称"), QStringLiteral("顺达商贸"));
    SimpleEvalContext context(&variables);
    context.converter = &swap;
    EXPECT_EQ(TextTemplate::parse(QStringLiteral("[DGBToBig5([公司名称])]")).evaluate(context),
              QStringLiteral("顺达商貿"));
}
