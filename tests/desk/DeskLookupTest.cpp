#include "desk/IdCardCheck.h"
#include "desk/PostcodeLookup.h"
#include "desk/ui/LookupWindows.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/ShippedRows.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Report.db with its shipped reference tables.
class ReferenceTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = DataStore::openTemplateDatabase(dir.filePath("Report.db"));
        shipReferenceRows(*db);
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

TEST_F(ReferenceTables, IdentityCardNumbersSayWhereWhenWhoAndWhetherTheyAreRight)
{
    const struct {
        const char* number;
        const char* refusal;
        QStringList lines;
    } cases[] = {
        {"11010519491231002X", nullptr,
         {"身份证号：11010519491231002X", "原户籍地：北京市朝阳区", "出生年月：1949年12月31日", "性    别：女",
          "校 验 码：正确"}},
        {" 440106198507150913 ", nullptr,
         {"身份证号：440106198507150913", "原户籍地：广东省广州市天河区", "出生年月：1985年07月15日", "性    别：男",
          "校 验 码：错误，最后一位应为“6”，号码有误！"}},
        {"990105194912310027", nullptr,
         {"身份证号：990105194912310027", "原户籍地：", "出生年月：1949年12月31日", "性    别：女",
          "校 验 码：错误，最后一位应为“3”，号码有误！"}},
        {"110105491231002", nullptr,
         {"身份证号：110105491231002", "原户籍地：北京市朝阳区", "出生年月：1949年12月31日", "性    别：女",
          "校 验 码：15位号码没有校验码"}},
        {"11010519491331002X", "您输入的月份有误，请重新检查！", {}},
        {"11010519491232002X", "您输入的日期有误，请重新检查！", {}},
        {"11010519490012002X", "您输入的月份有误，请重新检查！", {}},
        {"110105491232002", "您输入的日期有误，请重新检查！", {}},
        {"1101051949123100", "您输入的不是有效的身份证号码，常见的应该是15位或18位！", {}},
        // Birth dates that never were, with right check digits.
        {"110105194902300020", "您输入的日期有误，请重新检查！", {}},
        {"110105190002290025", "您输入的日期有误，请重新检查！", {}},
        {"110105198504310918", "您输入的日期有误，请重新检查！", {}},
        {"110105490230002", "您输入的日期有误，请重新检查！", {}},
        {"110105209901010020", "您输入的日期有误，请重新检查！", {}}, // not born yet
        {"110105200002290021", nullptr,
         {"身份证号：110105200002290021", "原户籍地：北京市朝阳区", "出生年月：2000年02月29日", "性    别：女",
          "校 验 码：正确"}},
    };
    for (const auto& c : cases) {
        const IdCardReport report = IdCard::check(*db, QString::fromLatin1(c.number));
        if (c.refusal) {
            EXPECT_EQ(report.refusal.value_or(QString()), QString::fromUtf8(c.refusal)) << c.number;
        } else {
            EXPECT_FALSE(report.refusal) << c.number;
            EXPECT_EQ(report.lines, c.lines) << c.number;
        }
    }
}

TEST_F(ReferenceTables, AreaCodesAreFoundByPlaceAndTypedTextStaysAValue)
{
    const QList<PostcodeRow> guangdong = PostcodeLookup::find(*db, PostcodeLookup::By::Area, "广东");
    ASSERT_GT(guangdong.size(), 15);
    for (const PostcodeRow& r : guangdong)
        EXPECT_TRUE(r.province.contains("广东") || r.county.contains("广东")) << r.county.toStdString();
    EXPECT_EQ(PostcodeLookup::find(*db, PostcodeLookup::By::Area, "广州").value(0).areaNo, "020");
    EXPECT_TRUE(PostcodeLookup::find(*db, PostcodeLookup::By::Area, "%").isEmpty());
    EXPECT_GT(PostcodeLookup::find(*db, PostcodeLookup::By::Area, "").size(), 300);
}

class DeskWindowTest : public test::WindowTest {};

TEST_P(DeskWindowTest, TheLookupWindowsShowWhatTheyFind)
{
    TFrmIDCardQuery card(*services, store->openReferenceDatabase());
    card.show();
    QTest::keyClicks(card.numberBox(), "11010519491231002X");
    QTest::mouseClick(card.findChild<QPushButton*>("BtnQuery"), Qt::LeftButton);
    EXPECT_TRUE(card.resultBox()->toPlainText().startsWith("身份证号：11010519491231002X\n原户籍地：北京市朝阳区"));
    card.numberBox()->setText("123");
    QTest::mouseClick(card.findChild<QPushButton*>("BtnQuery"), Qt::LeftButton);
    EXPECT_EQ(prompter.lastText(), "您输入的不是有效的身份证号码，常见的应该是15位或18位！");
    EXPECT_TRUE(card.resultBox()->toPlainText().isEmpty());

    TFrmPostCodeQuery codes(*services, store->openReferenceDatabase());
    codes.show();
    const int all = codes.grid()->rowCount();
    test::TypeInto(codes.areaBox(), "广州");
    ASSERT_EQ(codes.grid()->rowCount(), 1);
    EXPECT_EQ(codes.grid()->item(0, 0)->text(), "020");
    codes.byCodeButton()->setChecked(true);
    EXPECT_TRUE(codes.areaBox()->text().isEmpty());
    EXPECT_FALSE(codes.areaBox()->isEnabled());
    EXPECT_TRUE(codes.codeBox()->isEnabled());
    codes.refresh();
    EXPECT_EQ(codes.grid()->rowCount(), all);
}

} // namespace

QM_ON_BOTH_ENGINES(DeskWindowTest);

#include "desk/ui/TFrmCalendar.h"

namespace {

TEST(DeskCalendarTest, DaysShowTheirLunarDateAndEscClosesTheCalendar)
{
    EXPECT_EQ(LunarCalendarWidget::cellText(QDate(2026, 2, 17)), "春节");
    EXPECT_EQ(LunarCalendarWidget::cellText(QDate(2026, 2, 4)), "立春");
    EXPECT_EQ(LunarCalendarWidget::cellText(QDate(2026, 3, 19)), "二月");
    EXPECT_EQ(LunarCalendarWidget::cellText(QDate(2026, 3, 21)), "初三");

    auto* window = new TFrmCalendar;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TFrmCalendar> alive(window);
    window->show();
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->calendar()->selectedDate(), QDate::currentDate());
    window->calendar()->setSelectedDate(QDate(2026, 12, 14));
    EXPECT_EQ(window->titleText(), "丙午年(马)  射手座");
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::qWait(10);
    EXPECT_TRUE(alive.isNull());
}

} // namespace
