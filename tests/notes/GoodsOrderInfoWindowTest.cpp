/*
 * Drives the note-parameters dialog through its widgets. On opening it shows the stored settings
 * on the first tab. OK validates the controls, then writes each one to the settings table, updates
 * the session values, emits the report variables, logs the exit and closes. A refused OK keeps the
 * dialog open with nothing written, while Cancel and Esc close it without writing. The tests also
 * check captions renamed by custom words and printer and template lists supplied through hooks.
 * Controls are found by the object name NoteParameters::objectName builds from a setting id.
 */
#include "notes/ui/TFrmGoodsOrderInfo.h"
#include "store/DbError.h"
#include "store/SettingDefinitions.h"
#include "store/Settings.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace qm;

namespace {

class GoodsOrderInfoWindowTest : public test::WindowTest {
protected:
    // The owner widget is the parent passed to each window that open creates.
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // The pointer is cleared before the owner goes, so no later use can reach the window that
        // resetting the owner releases.
        window = nullptr;
        owner.reset();
        WindowTest::TearDown();
    }

    // Empty hooks supply no printers and no templates.
    TFrmGoodsOrderInfo* open(NoteParametersHooks hooks = {})
    {
        window = new TFrmGoodsOrderInfo(*services, owner.get(), std::move(hooks));
        window->show();
        return window;
    }
    // A missing child is recorded as a failure together with its name, and the result is null.
    template <typename W>
    W* find(const QString& name)
    {
        W* w = window->findChild<W*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    QCheckBox* check(int id) { return find<QCheckBox>(NoteParameters::objectName(id)); }
    QComboBox* combo(int id) { return find<QComboBox>(NoteParameters::objectName(id)); }
    QSpinBox* spin(int id) { return find<QSpinBox>(NoteParameters::objectName(id)); }
    QLineEdit* edit(int id) { return find<QLineEdit>(NoteParameters::objectName(id)); }
    QTabWidget* tabs() { return find<QTabWidget>("PageControl1"); }
    void pressOk() { QTest::mouseClick(find<QPushButton>("BtnOK"), Qt::LeftButton); }
    // Reads the table afresh on each call, so it shows what OK really wrote.
    QString stored(int id) { return Settings(store->main()).text(id); }
    // Counts the exit entries this dialog logs; each close, by OK, Cancel or Esc, adds one.
    int exitLogs()
    {
        return store->main()
            .scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = ? AND A_ActLog = ?",
                    {QStringLiteral("退出"), QStringLiteral("送货单参数设置")})
            .toInt();
    }

    std::unique_ptr<QWidget> owner;
    TFrmGoodsOrderInfo* window = nullptr;
};

TEST_P(GoodsOrderInfoWindowTest, OpensWithTheStoredValuesOnTheFirstTab)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("送货单参数设置"));
    EXPECT_EQ(find<QLabel>("LabTitle")->text(), QStringLiteral("送货单参数设置"));
    EXPECT_EQ(find<QLabel>("LabHint")->text(),
              QStringLiteral("可设置送货单参数，单据备注、联纸颜色说明及其他一些基本参数。"));
    EXPECT_EQ(find<QPushButton>("BtnOK")->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(find<QPushButton>("BtnCancel")->text(), QStringLiteral("取消(&C)"));
    ASSERT_EQ(tabs()->count(), 6);
    EXPECT_EQ(tabs()->tabText(5), QStringLiteral("送货单备注及颜色标识"));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    // Focus starts on the first check box of the first tab.
    EXPECT_EQ(QApplication::focusWidget(), check(1065));

    // The shipped values, each in its control.
    EXPECT_TRUE(check(1065)->isChecked());
    EXPECT_FALSE(check(1046)->isChecked());
    EXPECT_EQ(combo(1179)->currentIndex(), 1);
    EXPECT_EQ(combo(1179)->count(), 13);
    EXPECT_EQ(combo(1159)->currentText(), QStringLiteral("3.本年"));
    EXPECT_EQ(spin(1074)->value(), 10);
    EXPECT_EQ(edit(1072)->text(), QStringLiteral("1"));
    EXPECT_EQ(combo(1025)->currentText(), QStringLiteral("①白存根②红客户③黄回单"));
    EXPECT_TRUE(find<QRadioButton>("rg1026_2")->isChecked());
    EXPECT_EQ(find<QPlainTextEdit>("mm1180")->toPlainText(),
              QStringLiteral("请贵司确认并于当月15号前签字回传，逾期作为默认。"));
    // The values the controls hold on opening equal the values parsed from the stored settings.
    EXPECT_EQ(window->values(), NoteParameters::fromStored(Settings(store->main()).all()));
}

TEST_P(GoodsOrderInfoWindowTest, OkWritesTheControlsRefreshesTheSessionAndCloses)
{
    open();
    // Records the report variables the dialog sends after a successful save.
    QSignalSpy variables(window, &TFrmGoodsOrderInfo::reportVariablesChanged);
    check(1046)->setChecked(true);
    check(1065)->setChecked(false);
    combo(1011)->setCurrentIndex(3);
    combo(1179)->setCurrentIndex(12);
    spin(1073)->setValue(2);
    edit(1075)->setText(QStringLiteral("HT-2024"));
    find<QPlainTextEdit>("mm1024")->setPlainText(QStringLiteral("货到付款"));
    combo(1025)->setCurrentText(QStringLiteral("①白②红"));
    find<QRadioButton>("rg1026_0")->setChecked(true);

    pressOk();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("送货单参数设置成功！")});
    EXPECT_EQ(prompter.shown.value(0).message.caption, QStringLiteral("提示"));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());

    EXPECT_EQ(stored(1046), QStringLiteral("Y"));
    EXPECT_EQ(stored(1065), QStringLiteral("N"));
    EXPECT_EQ(stored(1011), QStringLiteral("3"));
    EXPECT_EQ(stored(1179), QStringLiteral("12"));
    EXPECT_EQ(stored(1073), QStringLiteral("2"));
    EXPECT_EQ(stored(1075), QStringLiteral("HT-2024"));
    EXPECT_EQ(stored(1024), QStringLiteral("货到付款"));
    EXPECT_EQ(stored(1025), QStringLiteral("①白②红"));
    EXPECT_EQ(stored(1026), QStringLiteral("0"));
    EXPECT_EQ(stored(1074), QStringLiteral("10")); // untouched controls write what they loaded

    // Without a new login: the price source and the note defaults are current.
    EXPECT_EQ(services->settings().value(1011), QStringLiteral("3"));
    EXPECT_EQ(services->settings().value(1075), QStringLiteral("HT-2024"));
    EXPECT_EQ(services->settings().value(1026), QStringLiteral("0"));
    // A single emission carrying ordered name and value pairs: the note remark first, then the
    // color legend.
    ASSERT_EQ(variables.count(), 1);
    const auto sent = variables.at(0).at(0).value<QList<QPair<QString, QString>>>();
    EXPECT_EQ(sent.value(0), qMakePair(QStringLiteral("送货备注"), QStringLiteral("货到付款")));
    EXPECT_EQ(sent.value(1), qMakePair(QStringLiteral("联色说明"), QStringLiteral("①白②红")));
    EXPECT_EQ(exitLogs(), 1);
}

// Each case makes OK refuse with one message, then moves to the tab of the offending control and
// focuses that control. The check on 1047 and the stored 10 show that nothing was written.
TEST_P(GoodsOrderInfoWindowTest, RefusalsKeepTheWindowOpenWithNothingWritten)
{
    struct Case {
        int quantityMode, weightMode, maxLines, defaultLines;
        const char16_t* message;
        int tab;
        int focus;
    };
    const Case cases[] = {
        {1, 2, 0, 1, u"重复的计算公式！", 0, 1178},
        {0, 0, 3, 5, u"默认行数不能大于只可输入行数", 1, 1191},
    };
    for (const Case& c : cases) {
        prompter.clear();
        open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Starting on tab 3 makes the switch back to the refusing control's tab visible.
        tabs()->setCurrentIndex(3);
        check(1047)->setChecked(true);
        combo(1177)->setCurrentIndex(c.quantityMode);
        combo(1178)->setCurrentIndex(c.weightMode);
        spin(1074)->setValue(c.maxLines);
        spin(1191)->setValue(c.defaultLines);

        pressOk();
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.lastText(), QString::fromUtf16(c.message));
        EXPECT_EQ(prompter.shown.at(0).message.caption, QStringLiteral("提示"));
        EXPECT_EQ(prompter.shown.at(0).message.icon, Prompter::Icon::Information);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(tabs()->currentIndex(), c.tab);
        EXPECT_EQ(QApplication::focusWidget(), find<QWidget>(NoteParameters::objectName(c.focus)));
        EXPECT_EQ(stored(1047), QStringLiteral("N"));
        EXPECT_EQ(stored(1074), QStringLiteral("10"));

        // Put right, the same window saves.
        combo(1178)->setCurrentIndex(1);
        spin(1074)->setValue(0);
        pressOk();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("送货单参数设置成功！"));
        EXPECT_EQ(stored(1047), QStringLiteral("Y"));
        // Restores the values so that the next case starts from the shipped defaults.
        Settings(store->main()).setMany({{1047, "N"}, {1074, "10"}});
        delete window;
    }
}

TEST_P(GoodsOrderInfoWindowTest, CancelAndEscCloseWithoutWriting)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    check(1046)->setChecked(true);
    QTest::mouseClick(find<QPushButton>("BtnCancel"), Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    // The check box change was dropped, and the result is Rejected.
    EXPECT_EQ(stored(1046), QStringLiteral("N"));
    delete window;

    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    check(1046)->setChecked(true);
    QTest::keyClick(check(1065), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored(1046), QStringLiteral("N"));
    EXPECT_TRUE(prompter.shown.isEmpty());
    // The Cancel close and the Esc close each added an exit entry.
    EXPECT_EQ(exitLogs(), 2);
}

TEST_P(GoodsOrderInfoWindowTest, DefaultQuantityTakesDigitsOnlyAndEnterMovesOn)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    tabs()->setCurrentIndex(1);
    QLineEdit* quantity = edit(1072);
    quantity->setFocus();
    quantity->clear();
    QTest::keyClicks(quantity, "10");
    EXPECT_EQ(quantity->text(), QStringLiteral("10"));
    QTest::keyClicks(quantity, ".5");
    // The validator drops the dot and keeps the digit, so ".5" adds only the 5.
    EXPECT_EQ(quantity->text(), QStringLiteral("105"));
    QTest::keyClick(quantity, Qt::Key_Backspace);
    EXPECT_EQ(quantity->text(), QStringLiteral("10"));

    // Enter moves to the next box and does not confirm.
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), spin(1191));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(GoodsOrderInfoWindowTest, CustomWordsRenameTheCaptions)
{
    // The words are stored in tSysField.fNameB and take effect once words() reloads them. "货 品" is
    // stored with a space, but the captions show it without.
    store->main().exec("UPDATE tSysField SET fNameB = ? WHERE fCode = '011'", {QStringLiteral("货 品")});
    store->main().exec("UPDATE tSysField SET fNameB = ? WHERE fCode = '001'", {QStringLiteral("发货")});
    store->main().exec("UPDATE tSysField SET fNameB = ? WHERE fCode = '003'", {QStringLiteral("顾客")});
    services->words().load(store->main());
    open();

    EXPECT_EQ(check(1151)->text(), QStringLiteral("启用货品编号检索功能"));
    EXPECT_EQ(check(1121)->text(), QStringLiteral("显示货品资料成本价"));
    EXPECT_EQ(check(1189)->text(), QStringLiteral("发货单打印后自动变更为已打印状态"));
    EXPECT_EQ(find<QLabel>("LabTitle")->text(), QStringLiteral("发货单参数设置"));
    EXPECT_EQ(tabs()->tabText(5), QStringLiteral("发货单备注及颜色标识"));
    EXPECT_EQ(combo(1011)->itemText(3), QStringLiteral("3.顾客报价法(取顾客最近报价)"));
    bool groupRenamed = false;
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        groupRenamed |= g->title() == QStringLiteral("检索功能（如：开单时在输入顾客编号时，自动下拉所有的顾客）");
    EXPECT_TRUE(groupRenamed);
    // The stored legend is shown as stored, even where it holds a renamed word.
    EXPECT_EQ(combo(1025)->currentText(), QStringLiteral("①白存根②红客户③黄回单"));
    EXPECT_EQ(combo(1025)->itemText(1), QStringLiteral("①白存根②红顾客③蓝记帐④黄回单"));
}

// A number row that is no number opens as its default, and the log says so.
TEST_P(GoodsOrderInfoWindowTest, NonNumericNumberRowOpensAsItsDefault)
{
    // Writes the value without the type checks a normal write goes through.
    test::StoreSettingAsIs(store->main(), 1191, "abc");
    open();
    EXPECT_EQ(QString::number(spin(1191)->value()), SettingDefinitions::defaultValue(1191));
    // Exactly one log entry names the setting whose stored value could not be used.
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM SysLog WHERE A_ActLog LIKE '%1191%'").toInt(), 1);
}

TEST_P(GoodsOrderInfoWindowTest, PrintersAndTemplateDefaultsGoThroughTheHooks)
{
    QList<QPair<QString, int>> defaults;
    bool failDefaults = false;
    NoteParametersHooks hooks;
    // Three printers, with P2 as the current one. A stored index of 2 overrides it.
    hooks.printerNames = [] { return QStringList{"P1", "P2", "P3"}; };
    hooks.currentPrinter = [] { return 1; };
    // Class "B" has no templates, so its box stays empty; class "A" gives two, and the entry
    // flagged true is the default.
    hooks.templates = [](const QString& className) -> std::optional<QList<NoteTemplateEntry>> {
        if (className == QLatin1String("B"))
            return std::nullopt; // no statement templates file
        return QList<NoteTemplateEntry>{{7, QStringLiteral("标准送货单"), false}, {9, QStringLiteral("三联单"), true}};
    };
    // Throws DbError while failDefaults is set; otherwise it records each class and id it was
    // asked to make the default.
    hooks.makeDefault = [&](const QString& className, int id) {
        if (failDefaults)
            throw DbError(QStringLiteral("无法打开模板文件"));
        defaults.append({className, id});
    };

    Settings(store->main()).set(1070, "2");
    open(hooks);
    QComboBox* printers = combo(1070);
    // The stored printer index 2 selects P3, and the tooltip follows the selection.
    EXPECT_EQ(printers->currentText(), QStringLiteral("P3"));
    EXPECT_EQ(printers->toolTip(), QStringLiteral("P3"));
    printers->setCurrentIndex(0);
    EXPECT_EQ(printers->toolTip(), QStringLiteral("P1"));

    // The template boxes fill when their tab is shown, on the default.
    auto* noteTemplates = find<QComboBox>("cbbNoteTemplate");
    // Nothing is loaded until the template tab is first shown.
    EXPECT_EQ(noteTemplates->count(), 0);
    tabs()->setCurrentIndex(4);
    EXPECT_EQ(noteTemplates->currentText(), QStringLiteral("三联单"));
    EXPECT_EQ(find<QComboBox>("cbbStatementTemplate")->count(), 0);
    noteTemplates->setCurrentIndex(0);
    check(1081)->setChecked(true);
    check(1082)->setChecked(true);

    // A failing template store reaches the operator after the settings were written.
    failDefaults = true;
    // The settings are written before the template default fails. The error is shown and the
    // window stays open.
    pressOk();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无法打开模板文件")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stored(1081), QStringLiteral("Y"));
    // The printer is stored as its list index, 0 for P1.
    EXPECT_EQ(stored(1070), QStringLiteral("0"));

    failDefaults = false;
    pressOk();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("送货单参数设置成功！"));
    const QList<QPair<QString, int>> expected = {{QStringLiteral("A"), 7}};
    // The failing call threw before recording, so only the second OK's default for class A, id 7,
    // is recorded.
    EXPECT_EQ(defaults, expected);
}

TEST_P(GoodsOrderInfoWindowTest, WithoutPrintersTheStoredPrinterIsKept)
{
    Settings(store->main()).set(1070, "4");
    open();
    // Without a printer hook the list is empty, and saving keeps the stored index instead of
    // overwriting it.
    EXPECT_EQ(combo(1070)->count(), 0);
    pressOk();
    EXPECT_EQ(stored(1070), QStringLiteral("4"));
}

QM_ON_BOTH_ENGINES(GoodsOrderInfoWindowTest);

} // namespace
