#include "printing/NoteTemplateStore.h"
#include "printing/ui/TFrmReport.h"
#include "security/SysLogView.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/ShippedRows.h"
#include "support/WindowTest.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;

namespace {

const QByteArray kTemplate = R"({"format": "quillmark-report", "version": 1, "title": "t",
  "pages": [{"name": "Page1", "paperWidth": 210, "paperHeight": 297, "bands": []}]})";

// Records which templates the window asked to design.
class DesignRecorder : public ListPrintCommands {
public:
    void printList(QWidget*, const ListPrintJob&, bool) override {}
    void designList(QWidget*, const ListPrintJob& job) override { designed << job.code; }
    QStringList designed;
};

class TemplateWindowTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        // The six lists of the base tables; the statistics' own lists would
        // only lengthen the walk through the rows.
        store->main().exec(QStringLiteral("DELETE FROM tReportInfo WHERE A_Code LIKE 'R0%' OR A_Code LIKE 'T0%'"));
    }

    std::unique_ptr<TFrmReport> open()
    {
        auto window = std::make_unique<TFrmReport>(*services, &printing);
        window->setOpenFileChooser([this] {
            ++chooserCalls;
            return openAnswer;
        });
        window->setSaveFileChooser([this](const QString& proposed) {
            ++chooserCalls;
            proposedName = proposed;
            return saveAnswer;
        });
        window->show();
        return window;
    }
    void click(TFrmReport& window, const char* button) { window.findChild<QPushButton*>(button)->click(); }
    QByteArray contentOf(const QString& code) { return ListTemplateStore(store->main()).find(code)->content; }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    DesignRecorder printing;
    QTemporaryDir dir;
    QString openAnswer;
    QString saveAnswer;
    QString proposedName;
    int chooserCalls = 0;
};

TEST_P(TemplateWindowTest, ListsByCodeMovesWithTheKeysAndDesignsTheCurrentOne)
{
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("打印样式管理"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 6);
    EXPECT_EQ(window->currentRow()->code, QStringLiteral("B001"));
    QTest::keyClick(window.get(), Qt::Key_F4);
    EXPECT_EQ(window->currentRow()->code, QStringLiteral("S001"));
    EXPECT_EQ(window->findChild<QLineEdit*>("DBEdit2")->text(), QStringLiteral("系统日志"));
    QTest::keyClick(window.get(), Qt::Key_F2);
    EXPECT_EQ(window->currentRow()->code, QStringLiteral("P001"));
    click(*window, "btn_Design");
    EXPECT_EQ(printing.designed, QStringList{"P001"});
}

TEST_P(TemplateWindowTest, ImportAndExportThroughTheChoosers)
{
    auto window = open();
    QTest::keyClick(window.get(), Qt::Key_F1); // B001

    openAnswer = writeFile("quote.rmf", kTemplate);
    click(*window, "btn_Import");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式导入成功！"));
    EXPECT_EQ(contentOf("B001"), kTemplate);

    openAnswer = writeFile("broken.rmf", "not a template");
    click(*window, "btn_Import");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式导入失败！"));
    EXPECT_EQ(prompter.shown.last().message.icon, Prompter::Icon::Error);
    EXPECT_EQ(contentOf("B001"), kTemplate);

    // A name without extension gets ".rmf".
    saveAnswer = dir.filePath("报价");
    click(*window, "btn_Export");
    EXPECT_EQ(proposedName, QStringLiteral("客户报价列表.rmf"));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式导出成功！"));
    QFile written(dir.filePath("报价.rmf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), kTemplate);

    saveAnswer = dir.filePath("missing/folder/x.rmf");
    click(*window, "btn_Export");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式导出失败！"));

    // A cancelled dialog does nothing at all.
    prompter.clear();
    openAnswer.clear();
    saveAnswer.clear();
    click(*window, "btn_Import");
    click(*window, "btn_Export");
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_P(TemplateWindowTest, RestoreAsksThenPutsBackTheShippedDesign)
{
    const QString code = QStringLiteral("C001");
    store->main().exec("UPDATE tReportInfo SET A_Report = ? WHERE A_Code = ?", {kTemplate, code});
    auto window = open();
    window->grid()->setCurrentRow(1);
    ASSERT_EQ(window->currentRow()->code, code);

    prompter.answers = {Prompter::Answer::No};
    click(*window, "btn_Restore");
    EXPECT_EQ(contentOf(code), kTemplate);

    prompter.answers = {Prompter::Answer::Yes};
    click(*window, "btn_Restore");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式已恢复为系统自带的样式！"));
    EXPECT_EQ(contentOf(code), readShippedFile(":/seed/templates/list-C001.json"));
    EXPECT_EQ(window->currentRow()->code, code);
}

// Design, import and restore change a template: right 10 of system
// maintenance. Export only reads one. Without the right nothing is asked.
TEST_P(TemplateWindowTest, ChangingATemplateNeedsTheEditRight)
{
    QString rights(32, QLatin1Char('1'));
    rights[9] = QLatin1Char('0');
    store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_XTWH) VALUES (2, 'clerk', '张三', ?)", {rights});
    loginAs("clerk");
    auto window = open();
    const QByteArray before = contentOf("B001");
    openAnswer = writeFile("quote.rmf", kTemplate);
    for (const char* button : {"btn_Design", "btn_Import", "btn_Restore"}) {
        prompter.clear();
        click(*window, button);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您没有该操作权限！")}) << button;
    }
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_TRUE(printing.designed.isEmpty());
    EXPECT_EQ(contentOf("B001"), before);

    saveAnswer = dir.filePath("out.rmf");
    click(*window, "btn_Export");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式导出成功！"));
}

TEST_P(TemplateWindowTest, AnEmptyListRefusesEveryCommand)
{
    store->main().exec("DELETE FROM tReportInfo");
    auto window = open();
    for (const char* button : {"btn_Design", "btn_Copy", "btn_Import", "btn_Export", "btn_Restore"}) {
        prompter.clear();
        click(*window, button);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据记录为空，操作无效！")}) << button;
        EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("系统信息"));
    }
    EXPECT_EQ(chooserCalls, 0);
}

TEST_P(TemplateWindowTest, AddCopyEditAndDeleteRows)
{
    auto window = open();
    const auto act = [&](const char* name) { window->findChild<QAction*>(name)->trigger(); };
    act("act_Add");
    ASSERT_TRUE(window->isEditing());
    EXPECT_FALSE(window->grid()->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>("btn_Design")->isEnabled());
    EXPECT_FALSE(window->codeBox()->isReadOnly());
    window->nameBox()->setText(QStringLiteral("新样式"));
    EXPECT_FALSE(window->saveTemplate());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("样式编号不能为空！"));
    window->codeBox()->setText(QStringLiteral("b001")); // another row's code, in any case
    EXPECT_FALSE(window->saveTemplate());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("重复的报表编号，请重新输入！"));
    window->codeBox()->setText(QStringLiteral("X001"));
    ASSERT_TRUE(window->saveTemplate());
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(window->currentRow()->code, QStringLiteral("X001"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 7);

    // A copy brings the source's name and design; its code is left to type.
    window->grid()->setCurrentRow(5);
    ASSERT_EQ(window->currentRow()->code, QStringLiteral("S001"));
    click(*window, "btn_Copy");
    ASSERT_TRUE(window->isEditing());
    EXPECT_EQ(window->nameBox()->text(), QStringLiteral("系统日志"));
    EXPECT_TRUE(window->codeBox()->text().isEmpty());
    EXPECT_FALSE(window->saveTemplate());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("样式编号不能为空！"));
    window->codeBox()->setText(QStringLiteral("S002"));
    ASSERT_TRUE(window->saveTemplate());
    EXPECT_EQ(contentOf("S002"), contentOf("S001"));

    // Editing: 撤销 asks; closing asks whether to save.
    act("act_Edit");
    window->nameBox()->setText(QStringLiteral("改过的名称"));
    prompter.answers = {Prompter::Answer::Cancel};
    act("act_Cancel");
    EXPECT_TRUE(window->isEditing());
    prompter.answers = {Prompter::Answer::Cancel};
    window->close();
    EXPECT_TRUE(window->isVisible());
    prompter.answers = {Prompter::Answer::Yes};
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ListTemplateStore(store->main()).find("S002")->name, QStringLiteral("改过的名称"));

    // Deleting one row, then two selected together.
    window = open();
    window->grid()->setCurrentRow(window->grid()->model()->rowCount() - 1); // X001
    ASSERT_EQ(window->currentRow()->code, QStringLiteral("X001"));
    prompter.answers = {Prompter::Answer::No};
    act("act_Delete");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("你确定要删除当前记录吗？"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 8);
    act("act_Delete");
    EXPECT_EQ(window->grid()->model()->rowCount(), 7);
    EXPECT_FALSE(ListTemplateStore(store->main()).find("X001").has_value());
    window->grid()->selectRow(5);
    window->grid()->selectionModel()->select(window->grid()->model()->index(6, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    act("act_Delete");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您确定将所选择的数据删除? 注意：删除后不可恢复！"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 5);
}

// Adding (and copying) needs right 9, deleting right 11.
TEST_P(TemplateWindowTest, AddingAndDeletingNeedTheirRights)
{
    QString rights(32, QLatin1Char('1'));
    rights[8] = QLatin1Char('0');
    rights[10] = QLatin1Char('0');
    store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_XTWH) VALUES (2, 'clerk', '张三', ?)", {rights});
    loginAs("clerk");
    auto window = open();
    for (const char* name : {"act_Add", "act_Delete"}) {
        prompter.clear();
        window->findChild<QAction*>(name)->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您没有该操作权限！")}) << name;
        EXPECT_FALSE(window->isEditing());
    }
    click(*window, "btn_Copy");
    EXPECT_FALSE(window->isEditing());
    EXPECT_EQ(window->grid()->model()->rowCount(), 6);
}

QM_ON_BOTH_ENGINES(TemplateWindowTest);

} // namespace
