#include "maintenance/SystemParameters.h"
#include "maintenance/ui/TFrmSysInfo.h"
#include "core/DateDisplay.h"
#include "store/DbError.h"
#include "store/Settings.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;

namespace {

TEST(NumberingRulesTest, SampleFollowsPrefixRuleAndWidth)
{
    const QDate day(2014, 1, 3);
    const struct {
        const char* prefix;
        const char* rule;
        const char* width;
        const char* expected;
    } cases[] = {
        {"XSD", "年-月-日", "001", "XSD-2014-01-03-001"},
        {"XSD", "年月日", "0001", "XSD-20140103-0001"},
        {"XSD", "月日", "001", "XSD-0103-001"},
        {"", "月-日", "00001", "01-03-00001"},
        {"KH", "", "0000001", "KH0000001"},
        {"XSD", "周", "001", "旧示例"}, // a rule the list does not offer keeps the sample
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberingRules::sample(QString::fromUtf8(c.prefix), QString::fromUtf8(c.rule),
                                         QString::fromUtf8(c.width), QStringLiteral("旧示例"), day),
                  QString::fromUtf8(c.expected))
            << c.rule;
    EXPECT_EQ(NumberingRules::cleanPrefix(QStringLiteral("eXSDE12")), QStringLiteral("XSD12"));
    EXPECT_EQ(NumberingRules::cleanPrefix(QStringLiteral("ABCDEFGH")), QStringLiteral("ABCDF"));
}

TEST(SystemParametersTest, StoredValuesFallBackWhereTheWindowCannotShowThem)
{
    QTemporaryDir dir;
    const QMap<int, QString> rows = {{1029, "abc"}, {1157, ""},        {1031, "x"},        {1032, "99"},
                                     {1030, dir.filePath("missing")}, {1033, "0"},      {1161, "0.00"},
                                     {1162, "￥#,##0.00"},            {1027, "Y"}};
    const SystemParameters::Values v = SystemParameters::fromStored(rows, dir.path());
    EXPECT_EQ(v.value(1029), "30");
    EXPECT_EQ(v.value(1157), "50");
    EXPECT_EQ(v.value(1031), "100");
    EXPECT_EQ(v.value(1032), "31"); // clamped to the box's range
    EXPECT_EQ(v.value(1030), QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(v.value(1033), "0");
    EXPECT_EQ(v.value(1161), "");
    EXPECT_EQ(v.value(1162), "￥#,##0.00");
    EXPECT_EQ(v.value(1027), "Y");

    // The folder must exist even when the backup at close is off.
    SystemParameters::Values off = v;
    off[1027] = "N";
    off[1030] = dir.filePath("missing");
    const auto refusal = SystemParameters::check(off);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, QStringLiteral("备份数据存放目录不存在，请重新选择！"));
    EXPECT_EQ(refusal->focusId, 1030);
    EXPECT_FALSE(SystemParameters::check(v));
}

class SystemParametersStoreTest : public test::WindowTest {
protected:
    QString setting(int id) { return Settings(store->main()).text(id); }
    QString rulePrefix(const char* className)
    {
        return store->main()
            .scalar("SELECT A_CodePre FROM BillInfo WHERE A_ClassName = ?", {QString::fromLatin1(className)})
            .toString();
    }
    QString word(const char* code)
    {
        return store->main().scalar("SELECT fNameB FROM tSysField WHERE fCode = ?", {QString::fromLatin1(code)}).toString();
    }
    SystemParameters::Values shown()
    {
        return SystemParameters::fromStored(Settings(store->main()).all(), store->folder().backupFolder());
    }
};

TEST_P(SystemParametersStoreTest, SettingsRulesAndWordsAreSavedTogetherOrNotAtAll)
{
    QDir().mkpath(store->folder().backupFolder());
    QList<NumberingRule> rules = NumberingRules::load(store->main());
    ASSERT_EQ(rules.size(), 3);
    rules[0].prefix = "FH";
    const QString wordBefore = word("001");
    QList<FieldWordRow> words = FieldWordRows::load(store->main());
    ASSERT_GT(words.size(), 10);
    words[0].customWord = "发货";

    SystemParameters::Values bad = shown();
    bad[1161] = "#,##0.00";
    bad[1157] = "0"; // below its range: refused by the settings
    EXPECT_THROW(SystemParameters::save(store->main(), services->settings(), bad, rules, words), ConversionError);
    EXPECT_NE(rulePrefix("A"), "FH");
    EXPECT_EQ(word("001"), wordBefore);
    EXPECT_NE(setting(1161), "#,##0.00");

    SystemParameters::Values good = shown();
    good[1161] = "#,##0.00";
    good[1012] = "3";
    SystemParameters::save(store->main(), services->settings(), good, rules, words);
    EXPECT_EQ(rulePrefix("A"), "FH");
    EXPECT_EQ(word("001"), "发货");
    EXPECT_EQ(setting(1161), "#,##0.00");
    EXPECT_EQ(setting(1012), "3");
    EXPECT_EQ(services->settings().value(1161), "#,##0.00");
}

// ------------------------------------------------------------------- window

class TFrmSysInfoTest : public SystemParametersStoreTest {
protected:
    void TearDown() override
    {
        DateDisplay::setShortFormat(QStringLiteral("yyyy-MM-dd"));
        SystemParametersStoreTest::TearDown();
    }
    static void clickOk(QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("BtnOK"), Qt::LeftButton); }
    template <typename T>
    static T* find(QWidget* w, const char* name)
    {
        T* child = w->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    int exitLines()
    {
        return store->main().scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = '退出' AND A_ActLog = '系统参数设置'").toInt();
    }
};

TEST_P(TFrmSysInfoTest, TypedRuleUpdatesItsSampleAndEverythingIsSavedOnOk)
{
    QTemporaryDir home;
    SystemParametersHooks hooks;
    hooks.configIni = home.filePath("Config.ini");
    bool startAtLogin = false;
    hooks.startsAtLogin = [&] { return startAtLogin; };
    hooks.setStartsAtLogin = [&](bool on) { startAtLogin = on; };
    TFrmSysInfo window(*services, nullptr, hooks);
    window.show();
    QTableWidget* rules = window.rulesGrid();
    ASSERT_EQ(rules->rowCount(), 3);

    // The prefix typed as a clerk does: "E" and "e" are not taken.
    rules->setCurrentCell(0, 1);
    rules->edit(rules->currentIndex());
    auto* editor = rules->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    test::TypeInto(editor, "XeSED");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(rules->item(0, 1)->text(), "XSD");
    rules->item(0, 2)->setText("年-月-日");
    rules->item(0, 3)->setText("001");
    EXPECT_EQ(rules->item(0, 4)->text(), "XSD-" + QDate::currentDate().toString("yyyy-MM-dd") + "-001");

    find<QRadioButton>(&window, "rb1012_2")->setChecked(true);
    find<QSpinBox>(&window, "se1029")->setValue(45);
    find<QCheckBox>(&window, "cbItalic")->setChecked(true);
    find<QComboBox>(&window, "cbb1163")->setCurrentText("￥#,##0.00");
    EXPECT_EQ(find<QLabel>(&window, "LabSampleNeg1163")->text(), "-￥123,456.00");
    find<QCheckBox>(&window, "cbStartAtLogin")->setChecked(true);
    window.separatorBox()->setCurrentText("/");
    window.dateFormatBox()->setCurrentIndex(8);
    EXPECT_EQ(window.dateFormatBox()->currentText(), "dd/MM/yyyy");

    clickOk(&window);
    EXPECT_EQ(prompter.texts(), QStringList{"系统参数设置成功！"});
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(rulePrefix("A"), "XSD");
    EXPECT_EQ(store->main().scalar("SELECT A_CodeSample FROM BillInfo WHERE A_ClassName = 'A'").toString(),
              rules->item(0, 4)->text());
    EXPECT_EQ(setting(1012), "2");
    EXPECT_EQ(setting(1029), "45");
    EXPECT_EQ(setting(1126).mid(1, 1), "1");
    EXPECT_EQ(setting(1163), "￥#,##0.00");
    EXPECT_EQ(services->settings().value(1163), "￥#,##0.00");
    EXPECT_TRUE(startAtLogin);
    EXPECT_EQ(DateDisplay::shortFormat(), "dd/MM/yyyy");
    EXPECT_EQ(DateDisplay::readFrom(hooks.configIni), "dd/MM/yyyy");
    EXPECT_EQ(exitLines(), 1);
}

TEST_P(TFrmSysInfoTest, MissingBackupFolderIsRefusedAndNothingIsSaved)
{
    QTemporaryDir dir;
    TFrmSysInfo window(*services);
    window.show();
    find<QSpinBox>(&window, "se1029")->setValue(77);
    find<QCheckBox>(&window, "cb1027")->setChecked(false);
    find<QLineEdit>(&window, "ed1030")->setText(dir.filePath("gone"));
    window.tabs()->setCurrentIndex(4);
    clickOk(&window);
    EXPECT_EQ(prompter.texts(), QStringList{"备份数据存放目录不存在，请重新选择！"});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.tabs()->currentIndex(), 1);
    EXPECT_NE(setting(1029), "77");

    // Cancel leaves everything as it was.
    QTest::mouseClick(window.findChild<QPushButton*>("BtnCancel"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(setting(1029), "77");
    EXPECT_EQ(exitLines(), 1);
}

TEST_P(TFrmSysInfoTest, FieldWordOneRenamesTheNoteCommands)
{
    TFrmSysInfo window(*services);
    QSignalSpy renamed(&window, &TFrmSysInfo::commandsRenamed);
    window.show();
    window.tabs()->setCurrentIndex(3);
    QTableWidget* words = window.wordsGrid();
    ASSERT_GT(words->rowCount(), 10);
    EXPECT_EQ(words->item(0, 0)->text(), "001");
    EXPECT_EQ(words->item(0, 1)->text(), "送货");
    words->item(0, 2)->setText("发 货");
    clickOk(&window);
    ASSERT_EQ(renamed.count(), 1);
    const auto captions = renamed.at(0).at(0).value<CommandCaptions>();
    EXPECT_EQ(captions.caption("Act_Sales"), "发货开单");
    EXPECT_EQ(captions.caption("Act_SaleReport"), "发货报表");
    EXPECT_EQ(captions.caption("Act_SalesParam"), "发货单参数设置");
    EXPECT_EQ(captions.salesMenuTitle, "发货管理(&X)");
    EXPECT_EQ(services->words().customWord(1), "发 货");
}

TEST_P(TFrmSysInfoTest, ChangingTheSeparatorRewritesTheFormatsAndKeepsTheChoice)
{
    TFrmSysInfo window(*services);
    window.show();
    EXPECT_EQ(window.dateFormatBox()->currentText(), "yyyy-MM-dd");
    window.separatorBox()->setCurrentText("/");
    EXPECT_EQ(window.dateFormatBox()->currentText(), "yyyy/MM/dd");
    EXPECT_EQ(window.dateSample()->text(), QDate::currentDate().toString("yyyy/MM/dd"));
    window.separatorBox()->setCurrentText("-");
    EXPECT_EQ(window.dateFormatBox()->currentText(), "yyyy-MM-dd");
    EXPECT_EQ(window.dateFormatBox()->count(), 12);
}

TEST_P(TFrmSysInfoTest, ClockSynchronisationSaysHowItWent)
{
    for (const bool works : {true, false}) {
        prompter.clear();
        QString askedHost;
        SystemParametersHooks hooks;
        hooks.synchroniseClock = [&](const QString& host) {
            askedHost = host;
            return works;
        };
        TFrmSysInfo window(*services, nullptr, hooks);
        window.show();
        find<QCheckBox>(&window, "cb1124")->setChecked(true);
        find<QComboBox>(&window, "cbb1125")->setCurrentText("time.example.test");
        auto* button = find<QPushButton>(&window, "BtnSyncNow");
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(prompter.texts().size(), 1);
        EXPECT_EQ(prompter.texts().first(),
                  works ? QStringLiteral("同步服务器时间成功！") : QStringLiteral("同步失败！请尝试更换服务器或稍后再试。"));
        EXPECT_EQ(askedHost, "time.example.test");
        EXPECT_TRUE(button->isEnabled());
    }
}

QM_ON_BOTH_ENGINES(SystemParametersStoreTest);
QM_ON_BOTH_ENGINES(TFrmSysInfoTest);

} // namespace
