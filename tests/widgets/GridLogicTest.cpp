#include "grid/GridColumn.h"
#include "grid/GridFilter.h"
#include "widgets/GridSearch.h"
#include "widgets/HeaderGroups.h"

#include <QDateTime>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(GridFormat, CellTextByKindAndMask)
{
    struct Case {
        QVariant value;
        ColumnKind kind;
        const char* mask;
        const char* expected;
    };
    const Case cases[] = {
        {1234.5, ColumnKind::Number, "###0.00", "1234.50"},
        {1234.5, ColumnKind::Number, "#,##0.##", "1,234.5"},
        {100, ColumnKind::Number, "0%", "100%"},
        {2.5, ColumnKind::Number, "", "2.5"},
        {QVariant(QMetaType(QMetaType::Double)), ColumnKind::Number, "#,##0.00", ""},
        {QStringLiteral("12.5"), ColumnKind::Number, "0.00", "12.50"}, // numbers kept as text
        {qlonglong(42), ColumnKind::Integer, "", "42"},
        {-1, ColumnKind::YesNo, "", "√"},
        {0, ColumnKind::YesNo, "", ""},
        {QVariant(QMetaType(QMetaType::Int)), ColumnKind::YesNo, "", ""},
        {QStringLiteral("2024-03-05 10:11:12"), ColumnKind::Date, "", "2024-03-05"},
        {QStringLiteral("2024-03-05 10:11:12"), ColumnKind::DateTime, "", "2024-03-05 10:11:12"},
        {QStringLiteral("2024-03-05"), ColumnKind::DateTime, "", "2024-03-05 00:00:00"}, // stamped without time
        {QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)), ColumnKind::Date, "", "2024-03-05"},
        {QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)), ColumnKind::Auto, "", "2024-03-05 08:09:10"},
        {QStringLiteral("not a date"), ColumnKind::Date, "", "not a date"},
        {1234.5, ColumnKind::Auto, "#,##0.00", "1,234.50"},
        {QStringLiteral("A-01"), ColumnKind::Auto, "#,##0.00", "A-01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCellValue(c.value, c.kind, QString::fromUtf8(c.mask)), QString::fromUtf8(c.expected))
            << c.value.toString().toStdString() << " mask " << c.mask;
}

TEST(GridFormat, AlignmentFollowsKind)
{
    EXPECT_EQ(DefaultAlignment(ColumnKind::Number), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(DefaultAlignment(ColumnKind::YesNo), Qt::AlignCenter);
    EXPECT_EQ(DefaultAlignment(ColumnKind::Date), Qt::AlignLeft | Qt::AlignVCenter);
}

TEST(HeaderGroups, AdjacentTitlesWithTheSameUpperPartShareOneCell)
{
    struct Case {
        QStringList titles;
        QList<HeaderBand> bands;
    };
    const Case cases[] = {
        {{"客户名称", "送货单号", "状态|打印", "状态|签回", "状态|收款", "状态|作废", "结算方式"},
         {{2, 5, "状态"}}},
        // Same upper part, but a one-level column between: two cells.
        {{"状态|打印", "结算方式", "状态|签回"}, {{0, 0, "状态"}, {2, 2, "状态"}}},
        // Different upper parts side by side.
        {{"打印|人", "打印|日期", "签回|人", "签回|日期"}, {{0, 1, "打印"}, {2, 3, "签回"}}},
        {{"客户名称", "|无上层"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupTitles(c.titles), c.bands) << c.titles.join(',').toStdString();
}

TEST(HeaderGroups, SplitsAtTheFirstBar)
{
    EXPECT_EQ(SplitTitle("状态|打印"), (TitleParts{"状态", "打印"}));
    EXPECT_EQ(SplitTitle("客户名称"), (TitleParts{"", "客户名称"}));
    EXPECT_EQ(SplitTitle("甲|乙|丙"), (TitleParts{"甲", "乙|丙"}));
    EXPECT_TRUE(AnyTwoLevel({"a", "b|c"}));
    EXPECT_FALSE(AnyTwoLevel({"a", "|c"}));
}

TEST(GridFilterSql, ValuesAreBoundAndMatchedLiterally)
{
    QString error;
    auto c = BuildFilterCondition({"name", FilterOp::Contains, "50%_'x"}, ColumnKind::Text, Engine::SQLite, "\"name\"");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->sql.contains("50"));
    EXPECT_EQ(c->params, QVariantList{QStringLiteral("%50\\%\\_'x%")});

    c = BuildFilterCondition({"amount", FilterOp::Greater, "1,000.5"}, ColumnKind::Number, Engine::SQLite, "a");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->params, QVariantList{1000.5});

    EXPECT_FALSE(BuildFilterCondition({"amount", FilterOp::Equal, "abc"}, ColumnKind::Number, Engine::SQLite, "a",
                                      &error));
    EXPECT_EQ(error, QStringLiteral("“abc”不是有效的数字。"));
    EXPECT_FALSE(BuildFilterCondition({"day", FilterOp::Equal, "2024-13-01"}, ColumnKind::Date,
                                      Engine::PostgreSQL, "d", &error));
    EXPECT_FALSE(BuildFilterCondition({"flag", FilterOp::Equal, "maybe"}, ColumnKind::YesNo, Engine::SQLite, "f",
                                      &error));
    EXPECT_EQ(QuoteIdentifier("a\"b"), QStringLiteral("\"a\"\"b\""));
}

TEST(GridSearch, FindsForwardAndBackwardInShownText)
{
    QStandardItemModel model(0, 2);
    for (const char* name : {"张三", "李四", "王五", "张小明"})
        model.appendRow({new QStandardItem(QString::fromUtf8(name)), new QStandardItem("x")});
    FindRequest request{"张", {0}};
    EXPECT_EQ(FindRow(model, request, -1, true), 0);
    EXPECT_EQ(FindRow(model, request, 0, true), 3);
    EXPECT_EQ(FindRow(model, request, 3, true), -1);
    EXPECT_EQ(FindRow(model, request, 3, false), 0);
    request.wholeCell = true;
    request.text = "张小明";
    EXPECT_EQ(FindRow(model, request, -1, true), 3);
    request.columns = {1};
    EXPECT_EQ(FindRow(model, request, -1, true), -1);
    EXPECT_EQ(FindRow(model, FindRequest{"", {0, 1}}, -1, true), -1);
    EXPECT_TRUE(CellMatches("Abc", FindRequest{"aB"}));
    EXPECT_FALSE(CellMatches("Abc", FindRequest{"aB", {}, true}));
}

} // namespace
} // namespace qm
