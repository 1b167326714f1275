/*
 * Tests the name-list windows, the product categories in tProductType and the typed pick lists in
 * Options, by clicking their commands and typing, then checking the grid, the editing state, the
 * prompter's messages and the database rows. The fixture's open() builds a window from the shared
 * services and caches its grid and its name and remark boxes by object name; addByKeys runs the
 * whole add, type and save path that several tests use. Answers to questions are queued in
 * prompter.answers before the click that asks them. AddPickListValue is also called directly to
 * check how pick lists grow.
 */
#include "masterdata/NameList.h"
#include "masterdata/ui/NameListWindow.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace qm;

namespace {

class NameListWindowTest : public test::WindowTest {
protected:
    // Does not wait for the window to become active, since commands go through ClickCommand and
    // boxes are reached by name; the template keyword is needed because findChild is called on a
    // dependent type.
    template <class Window>
    Window* open()
    {
        auto* w = new Window(*services);
        window = w;
        w->show();
        grid = w->template findChild<DataGrid*>("Grid");
        name = w->template findChild<QLineEdit*>("A_Name");
        memo = w->template findChild<QLineEdit*>("A_Memo");
        return w;
    }
    void TearDown() override
    {
        delete window.data();
        WindowTest::TearDown();
    }
    QAction* action(const char* objectName) { return window->findChild<QAction*>(objectName); }
    void click(const char* objectName) { test::ClickCommand(window, objectName); }
    static void keys(QLineEdit* edit, const QString& text) { test::TypeInto(edit, text); }
    int rows() { return grid->model()->rowCount(); }
    // The text in column 0 of the given row.
    QString cell(int row) { return grid->model()->index(row, 0).data().toString(); }
    int count(const QString& sql, const QVariantList& params = {})
    {
        return store->main().scalar(sql, params).toInt();
    }
    // Adds a value through the window: 新增, the name, Enter, the remark, 存盘.
    void addByKeys(const QString& text, const QString& remark = {})
    {
        click("Act_Add");
        // An ASSERT leaves only this helper, so the rest of the add is skipped when focus is not
        // on the name.
        ASSERT_EQ(window->focusWidget(), name);
        keys(name, text);
        QTest::keyClick(name, Qt::Key_Return);
        // An empty remark types nothing into the remark box.
        if (!remark.isEmpty())
            keys(memo, remark);
        click("Act_Save");
    }

    QPointer<NameListWindow> window;
    // Set by open(); null until a window is opened.
    DataGrid* grid = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* memo = nullptr;
};

TEST_P(NameListWindowTest, CategoriesAreAddedFromTheKeyboardAndNeedAName)
{
    open<TFrmProductType>();
    const int before = rows();
    // Save stays disabled until editing begins.
    EXPECT_FALSE(action("Act_Save")->isEnabled());

    click("Act_Add");
    ASSERT_TRUE(window->isEditing());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(action("Act_Add")->isEnabled());
    // A name of spaces only counts as empty: the save is refused with one message, editing goes
    // on, and focus returns to the name.
    keys(name, "  ");
    click("Act_Save");
    EXPECT_EQ(prompter.texts(), QStringList{"名称不能为空！"});
    EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("系统信息"));
    EXPECT_TRUE(window->isEditing());
    EXPECT_EQ(window->focusWidget(), name);
    click("Act_Cancel"); // answered OK
    prompter.clear();

    // Names need not be unique: the same one twice is two categories.
    addByKeys("五金", "螺丝螺母");
    // The same name again is accepted as a second category.
    addByKeys("五金");
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(rows(), before + 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tProductType WHERE A_Name = ?", {"五金"}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tProductType WHERE A_Memo = ?", {"螺丝螺母"}), 1);
    EXPECT_EQ(name->text(), QStringLiteral("五金")); // the saved row is current
    // After saving, the window is back in browse mode and its boxes show grey text.
    EXPECT_EQ(name->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));
}

TEST_P(NameListWindowTest, EditCancelAndDeleteAskTheirQuestions)
{
    store->main().exec("INSERT INTO ItemCode (code, name, parent) VALUES ('CP01', '螺丝', '旧类')");
    store->main().exec("INSERT INTO tProductType (A_Name) VALUES ('旧类')");
    store->main().exec("INSERT INTO tProductType (A_Name) VALUES ('甲类')");
    store->main().exec("INSERT INTO tProductType (A_Name) VALUES ('乙类')");
    open<TFrmProductType>();
    const int before = rows();
    // The ASSERT checks that before - 3 lands on the first of the three categories inserted here.
    grid->setCurrentRow(before - 3);
    ASSERT_EQ(name->text(), QStringLiteral("旧类"));

    // Renaming changes only the list: the product keeps the name it stored.
    click("Act_Edit");
    name->selectAll();
    keys(name, "新类");
    click("Act_Save");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tProductType WHERE A_Name = '新类'"), 1);
    EXPECT_EQ(store->main().scalar("SELECT parent FROM ItemCode").toString(), QStringLiteral("旧类"));

    click("Act_Edit");
    keys(name, "X");
    // The queued Cancel answer keeps editing; the second click, with no answer queued, leaves
    // editing and the saved name 新类 comes back.
    prompter.answers = {Prompter::Answer::Cancel};
    click("Act_Cancel");
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].message.text, QStringLiteral("您确定要取消修改吗？"));
    EXPECT_EQ(prompter.shown[0].message.buttons, Prompter::Buttons::OkCancel);
    EXPECT_TRUE(window->isEditing());
    click("Act_Cancel"); // OK
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(name->text(), QStringLiteral("新类"));

    // One row: its question; No keeps it. A used category goes all the same.
    prompter.clear();
    // No keeps the row; the second delete click, with no answer queued, removes it.
    prompter.answers = {Prompter::Answer::No};
    click("Act_Delete");
    EXPECT_EQ(prompter.texts(), QStringList{"你确定要删除当前记录吗？"});
    EXPECT_EQ(rows(), before);
    click("Act_Delete");
    EXPECT_EQ(rows(), before - 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tProductType WHERE A_Name = '新类'"), 0);

    // Several selected rows: the other question, all of them go.
    prompter.clear();
    // With every row selected the multi-row question is asked instead, every row goes, and save
    // stays disabled.
    action("Act_SelectAll")->trigger();
    click("Act_Delete");
    EXPECT_EQ(prompter.texts(), QStringList{"您确定将所选择的数据删除? 注意：删除后不可恢复！"});
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tProductType"), 0);
    EXPECT_FALSE(action("Act_Save")->isEnabled());
}

TEST_P(NameListWindowTest, ClosingWhileEditingAsksAndLogsTheExit)
{
    open<TFrmProductType>();
    click("Act_Add");
    keys(name, "电器");
    // Cancel to the save question keeps the window open; Yes saves the new category, closes the
    // window and logs the exit under the window's title.
    prompter.answers = {Prompter::Answer::Cancel};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("是否保存当前修改？"));
    prompter.answers = {Prompter::Answer::Yes};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tProductType WHERE A_Name = '电器'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog WHERE A_Act = '退出' AND A_ActLog = '产品类别'"), 1);
}

TEST_P(NameListWindowTest, CommandsNeedTheirRights)
{
    const struct {
        const char* window;
        int add; // positions of 新增, 编辑, 删除 in the base-data rights
    } cases[] = {{"TFrmProductType", 4}, {"TFrmOptions", 23}};
    for (const auto& c : cases) {
        // All-ones rights with three zeros from position add: for TFrmProductType, add is 4, so
        // indices 3 to 5 become 0.
        QString rights(32, QLatin1Char('1'));
        for (int i = 0; i < 3; ++i)
            rights[c.add - 1 + i] = QLatin1Char('0');
        // Each case uses its own employee, with A_ID add + 100 and the window's name as the login
        // code.
        store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_PassWord, A_State, A_Lock, A_Flag, A_LookSelf, "
                           "A_EditSelf, A_LookSell, A_XTWH, A_JCSJ, A_XSGL) "
                           "VALUES (?, ?, 'x', '', 0, 0, 0, 0, 0, 0, '', ?, '')",
                           {c.add + 100, QString::fromLatin1(c.window), rights});
        loginAs(QString::fromLatin1(c.window));
        if (QLatin1String(c.window) == QLatin1String("TFrmOptions"))
            open<TFrmOptions>();
        else
            open<TFrmProductType>();
        // A row is added after opening and Refresh shows it, so Edit and Delete have a current row
        // to refuse.
        store->main().exec(QLatin1String(c.window) == QLatin1String("TFrmOptions")
                               ? "INSERT INTO Options (A_Type, A_Name) VALUES ('单位', '箱')"
                               : "INSERT INTO tProductType (A_Name) VALUES ('甲类')");
        click("Act_Refresh");
        ASSERT_GT(rows(), 0);
        for (const char* a : {"Act_Add", "Act_Edit", "Act_Delete"}) {
            prompter.clear();
            click(a);
            // Every command is refused with the one message and the window never enters editing.
            EXPECT_EQ(prompter.texts(), QStringList{"您没有该操作权限！"}) << c.window << " " << a;
            EXPECT_FALSE(window->isEditing());
        }
        delete window.data();
    }
}

TEST_P(NameListWindowTest, PickListsShowTheBoxesOfTheirType)
{
    open<TFrmOptions>();
    auto* types = window->findChild<QComboBox*>("TypeList");
    auto* extra = window->findChild<QLabel*>("LabelExtra");
    auto* scheme = window->findChild<QComboBox*>("A_Scheme");
    ASSERT_TRUE(types && extra && scheme);
    // Eleven types are offered, and the list starts on 单位.
    EXPECT_EQ(types->count(), 11);
    EXPECT_EQ(types->currentText(), QStringLiteral("单位"));
    EXPECT_EQ(grid->columnTitle(0), QStringLiteral("单位"));
    // Per type: whether the commission scheme and rate boxes show, whether the remark shows, and
    // the extra label's text; an empty label means the label is hidden.
    const struct {
        const char* type;
        bool commission;
        bool remark;
        const char* label;
    } cases[] = {{"单位", false, false, ""},
                 {"业务员", true, false, "提成方案："},
                 {"托运公司", false, true, "官方网站："},
                 {"特殊符号", false, true, "符号含义："}};
    for (const auto& c : cases) {
        types->setCurrentText(QString::fromUtf8(c.type));
        EXPECT_EQ(grid->columnTitle(0), QString::fromUtf8(c.type));
        EXPECT_EQ(scheme->isVisible(), c.commission) << c.type;
        EXPECT_EQ(window->findChild<QLineEdit*>("A_Points")->isVisible(), c.commission) << c.type;
        EXPECT_EQ(memo->isVisible(), c.remark) << c.type;
        // *c.label != 0 is true exactly when the expected label is not empty.
        EXPECT_EQ(extra->isVisible(), *c.label != 0) << c.type;
        if (*c.label) {
            EXPECT_EQ(extra->text(), QString::fromUtf8(c.label));
        }
    }
}

TEST_P(NameListWindowTest, ValuesGoIntoTheTypeShownAndTheTypeCannotChangeWhileEditing)
{
    open<TFrmOptions>();
    const int companies = count("SELECT COUNT(*) FROM Options WHERE A_Type = '托运公司'");
    auto* types = window->findChild<QComboBox*>("TypeList");
    auto* links = window->findChild<QLabel*>("TypeLinks");
    ASSERT_TRUE(types && links);

    // A link chooses its type in browse mode.
    Q_EMIT links->linkActivated(QStringLiteral("托运公司"));
    EXPECT_EQ(types->currentText(), QStringLiteral("托运公司"));
    EXPECT_EQ(rows(), companies);

    // While a value is edited neither the links nor the list change the type.
    click("Act_Add");
    EXPECT_FALSE(types->isEnabled());
    // Ignored while editing, so the type stays 托运公司.
    Q_EMIT links->linkActivated(QStringLiteral("城市"));
    EXPECT_EQ(types->currentText(), QStringLiteral("托运公司"));
    keys(name, "德邦");
    QTest::keyClick(name, Qt::Key_Return);
    keys(memo, "www.deppon.com");
    click("Act_Save");
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Options WHERE A_Type = '托运公司' AND A_Name = '德邦' "
                    "AND A_Memo = 'www.deppon.com'"),
              1);
    EXPECT_EQ(rows(), companies + 1);
    EXPECT_EQ(memo->text(), QStringLiteral("www.deppon.com")); // the saved row is current

    // A salesman keeps his commission scheme and rate.
    types->setCurrentText(QStringLiteral("业务员"));
    click("Act_Add");
    keys(name, "王五");
    window->findChild<QComboBox*>("A_Scheme")->setCurrentText(QStringLiteral("营业额"));
    // The scheme and the rate are stored with the value, as the query below reads back.
    keys(window->findChild<QLineEdit*>("A_Points"), "0.02");
    click("Act_Save");
    QSqlQuery q = store->main().query("SELECT A_Scheme, A_Points FROM Options WHERE A_Type = '业务员' AND A_Name = '王五'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("营业额"));
    // The rate is compared as a double because of rounding.
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 0.02);
}

TEST_P(NameListWindowTest, PickListsGrowByValuesTypedElsewhereOnlyOnce)
{
    Database& db = store->main();
    const int before = count("SELECT COUNT(*) FROM Options WHERE A_Type = '颜色'");
    // Returns true only when a row is added: a repeat or a blank value adds nothing. The quote and
    // semicolon are stored as text, and the Options rows remain afterwards, as the counts show.
    EXPECT_TRUE(AddPickListValue(db, "颜色", "天蓝'); DELETE FROM Options; --"));
    EXPECT_FALSE(AddPickListValue(db, "颜色", "天蓝'); DELETE FROM Options; --"));
    EXPECT_FALSE(AddPickListValue(db, "颜色", "   "));
    // The same text in another list is another value.
    EXPECT_TRUE(AddPickListValue(db, "单位", "天蓝'); DELETE FROM Options; --"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Options WHERE A_Type = '颜色'"), before + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Options WHERE A_Name = ?", {"天蓝'); DELETE FROM Options; --"}), 2);
}

QM_ON_BOTH_ENGINES(NameListWindowTest);

} // namespace
