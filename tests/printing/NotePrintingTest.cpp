#include "PrintingFixture.h"

#include "printing/ui/TFrmSelectReport.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreview.h"
#include "report/ReportUnits.h"
#include "security/PasswordHash.h"
#include "store/DbError.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

using Command = NotePrintCommands::Command;

class NotePrintingTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        storeNote(QStringLiteral("XS-1"), {{"CP1", "螺丝", ""}});
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("送货开单"));
    }
    void TearDown() override
    {
        window.reset();
        PrintingTest::TearDown();
    }

    void run(Command command, const QString& code = QStringLiteral("XS-1"))
    {
        printing->run(window.get(), command, request(code), [this](const QString& c) { marked << c; });
    }

    std::unique_ptr<QWidget> window;
    QStringList marked;
};

TEST_P(NotePrintingTest, DefaultPrintUsesTheFirstDefaultOfTheClass)
{
    // Without the template file nothing happens at all.
    templateDb.reset();
    ASSERT_TRUE(printing->templates().deleteFile());
    run(Command::Print);
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_FALSE(QFile::exists(store->templateDatabasePath()));
    templateDb = DataStore::openTemplateDatabase(store->templateDatabasePath());
    templateDb->exec(QStringLiteral("DELETE FROM ReportInfo"));

    addTemplate(QStringLiteral("B"), QStringLiteral("对账单"), true);
    run(Command::Print);
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("该模块没有设置打印样式，请设置样式后在执行打印操作！"));

    const QString far = QString::number(report::ScreenPixelsToMm(600));
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板一"), false);
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板二"), true,
                NoteTemplateJson(QStringLiteral("标题"),
                                 QStringLiteral("\"left\": %1, \"top\": 0, \"width\": 60, \"height\": 8").arg(far)));
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板三"), true); // a second default from outside
    setSetting(1026, QStringLiteral("0"));
    setSetting(1068, QStringLiteral("Y"));
    setSetting(1162, QStringLiteral("0.000"));
    run(Command::Print);
    ASSERT_EQ(printed, 1);
    EXPECT_EQ(lastTemplate->title, QStringLiteral("标准模板二"));
    // The printer's queue names the job by the note's number.
    EXPECT_EQ(lastSetup.title, QStringLiteral("送货单 XS-1"));
    EXPECT_TRUE(lastSetup.showDialog);
    auto* title = lastTemplate->findObjectAs<report::TextObject>(QStringLiteral("Memo1"));
    EXPECT_EQ(title->text, store->companyName());
    EXPECT_NEAR(title->left(), report::ScreenPixelsToMm(2), 1e-9);
    EXPECT_EQ(lastTemplate->findObjectAs<report::TextObject>(QStringLiteral("Overlay"))->horizontalAlignment,
              report::HAlign::Center);
    EXPECT_EQ(lastTemplate->findObjectAs<report::TextObject>(QStringLiteral("Price"))->displayFormat,
              QStringLiteral("0.000"));
    EXPECT_EQ(lastVariables.value(QStringLiteral("件数")).toInt(), 1);
    EXPECT_EQ(logLines(QStringLiteral("[送货开单] 单号：XS-1 打印成功！")), 1);

    // An empty list refuses printing before anything is prepared.
    NotePrintRequest empty = request(QStringLiteral("XS-1"));
    empty.listEmpty = true;
    printing->run(window.get(), Command::Print, empty, {});
    EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));
    // So does a stored note without lines.
    storeNote(QStringLiteral("XS-0"), {});
    run(Command::Print, QStringLiteral("XS-0"));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));
    EXPECT_EQ(printed, 1);
}

// 公司信息 saved while the program runs: the next print carries the new
// name and the new remarks, without a restart.
TEST_P(NotePrintingTest, EveryPrintReadsTheCompanyRecordAsItIsNow)
{
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板"), true);
    run(Command::Print);
    ASSERT_EQ(printed, 1);
    EXPECT_EQ(lastVariables.value(QStringLiteral("公司名称")).toString(), store->companyName());

    db().exec(QStringLiteral("UPDATE Company SET CPName = ?"), {QStringLiteral("新名称贸易有限公司")});
    run(Command::Print);
    ASSERT_EQ(printed, 2);
    EXPECT_EQ(lastVariables.value(QStringLiteral("公司名称")).toString(), QStringLiteral("新名称贸易有限公司"));
    EXPECT_EQ(lastTemplate->findObjectAs<report::TextObject>(QStringLiteral("Memo1"))->text,
              QStringLiteral("新名称贸易有限公司"));
}

TEST_P(NotePrintingTest, PrinterChosenByPosition)
{
    printing->setPrinterNames([] { return QStringList{"甲", "乙"}; });
    EXPECT_EQ(printing->chosenPrinter(), QString()); // 1069 off: the default printer
    setSetting(1069, QStringLiteral("Y"));
    const QList<QPair<const char*, const char*>> cases = {{"0", "甲"}, {"1", "乙"}, {"2", ""}, {"x", "甲"}, {"-2", ""}};
    for (const auto& [position, printer] : cases) {
        setSetting(1070, QString::fromUtf8(position));
        EXPECT_EQ(printing->chosenPrinter(), QString::fromUtf8(printer)) << position;
    }
}

TEST_P(NotePrintingTest, PrintEventLogsMarksAndHandsOverTheMessage)
{
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板二"), true);
    storeNote(QStringLiteral("XS-V"), {{"CP1", "螺丝", ""}}, QStringLiteral("现金"), true);
    QList<PrintedNoteMessage> messages;
    printing->setMessageHook([&messages](QWidget*, const PrintedNoteMessage& m) { messages << m; });
    printing->setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(10, 30)); });
    setSetting(1041, QStringLiteral("2"));

    struct Case {
        const char* what;
        const char* code;
        const char* mark1189;
        bool printerAccepts;
        int logLines;
        bool marked;
        int messages;
    };
    const Case cases[] = {
        {"printed and marked", "XS-1", "Y", true, 1, true, 1},
        {"cancelled at the printer", "XS-1", "Y", false, 0, false, 0},
        {"void: logged only", "XS-V", "Y", true, 1, false, 0},
        {"void without marking: logged, message", "XS-V", "N", true, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("UPDATE Xsfh SET dy = 0, dyman = NULL"));
        db().exec(QStringLiteral("DELETE FROM SysLog"));
        messages.clear();
        marked.clear();
        setSetting(1189, QString::fromUtf8(c.mark1189));
        printerAccepts = c.printerAccepts;
        run(Command::Print, QString::fromUtf8(c.code));
        EXPECT_EQ(logLines(QStringLiteral("[送货开单] 单号：%1 打印成功！").arg(c.code)), c.logLines);
        EXPECT_EQ(isPrinted(QString::fromUtf8(c.code)), c.marked);
        EXPECT_EQ(marked.size(), c.marked ? 1 : 0);
        EXPECT_EQ(messages.size(), c.messages);
    }
    run(Command::Print, QStringLiteral("XS-V")); // 1189 "N" still
    setSetting(1189, QStringLiteral("Y"));
    run(Command::Print);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT dyman FROM Xsfh WHERE code = 'XS-1'")).toString(),
              services->operatorSession().name);
    EXPECT_EQ(Dialect::toDateTime(db().scalar(QStringLiteral("SELECT dyrq FROM Xsfh WHERE code = 'XS-1'"))),
              QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().mobile, QStringLiteral("13800000000"));
    EXPECT_EQ(messages.last().contact, QStringLiteral("李四"));
    EXPECT_EQ(messages.last().code, QStringLiteral("XS-1"));
    EXPECT_EQ(messages.last().orderDate.date(), QDate(2026, 12, 1));
}

TEST_P(NotePrintingTest, AStatementPrintedBesideTheNoteIsNotTheNote)
{
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板二"), true);
    addTemplate(QStringLiteral("B"), QStringLiteral("通用对账单格式一"), true);
    setSetting(1189, QStringLiteral("Y"));
    ASSERT_TRUE(printing->prepareNote(window.get(), request(QStringLiteral("XS-1")), [this](const QString& c) { marked << c; }));
    printing->setStatementLogSubject(QStringLiteral("[送货统计]"));
    ASSERT_TRUE(printing->PrintByDefaultTemplate(window.get(), QStringLiteral("B"), true));
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(logLines(QStringLiteral("[送货统计] 打印成功！")), 1);
    EXPECT_EQ(logLines(QStringLiteral("[送货开单] 单号：XS-1 打印成功！")), 0);
    EXPECT_FALSE(isPrinted(QStringLiteral("XS-1")));
    EXPECT_TRUE(marked.isEmpty());

    // The note template that follows is the note's, with its own number.
    ASSERT_TRUE(printing->PrintByDefaultTemplate(window.get(), QStringLiteral("A"), true));
    EXPECT_EQ(logLines(QStringLiteral("[送货开单] 单号：XS-1 打印成功！")), 1);
    EXPECT_EQ(marked, QStringList{QStringLiteral("XS-1")});
}

TEST_P(NotePrintingTest, ChooserPrintsTheTemplateAsStoredNow)
{
    const int first = addTemplate(QStringLiteral("A"), QStringLiteral("标准模板一"), true);
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板二"), false);
    int shown = 0;
    printing->setChooserShown([&](TFrmSelectReport& chooser) {
        ++shown;
        // Redesigned after the chooser opened: the new design prints.
        templateDb->exec(QStringLiteral("UPDATE ReportInfo SET A_ReportContent = ? WHERE A_ID = ?"),
                         {NoteTemplateJson(QStringLiteral("[DGBToBig5([公司名称])]")), first});
        chooser.confirm();
        ASSERT_EQ(printed, 1);
        EXPECT_EQ(lastTemplate->findObjectAs<report::TextObject>(QStringLiteral("Memo1"))->text,
                  QStringLiteral("[DGBToBig5([公司名称])]"));
        // Deleted since: nothing prints and the list shows what is left.
        templateDb->exec(QStringLiteral("DELETE FROM ReportInfo WHERE A_ID = ?"), {first});
        chooser.confirm();
        EXPECT_EQ(printed, 1);
        ASSERT_EQ(chooser.rows().size(), 1);
        EXPECT_EQ(chooser.currentRow()->name, QStringLiteral("标准模板二"));

        // Ctrl+Alt+D says what happened; the file stays gone whatever is asked next.
        templateDb.reset();
        chooser.deleteTemplateFile();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Successful Deleting Files!"));
        EXPECT_TRUE(chooser.rows().isEmpty());
        chooser.deleteTemplateFile();
        EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("打印样式文件删除失败：")));
        EXPECT_THROW(printing->templates().row(first), DbError);
        EXPECT_FALSE(QFile::exists(store->templateDatabasePath()));
        chooser.reject();
    });
    run(Command::ChoosePrint);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(QFile::exists(store->templateDatabasePath()));
}

TEST_P(NotePrintingTest, OnlyAPrintFromThePreviewCounts)
{
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板二"), true);
    setSetting(1189, QStringLiteral("Y"));
    QList<report::ReportPreview*> previews;
    printing->setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });

    run(Command::Preview);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0]->windowTitle().contains(QStringLiteral("标准模板二")), true);
    EXPECT_GE(previews[0]->pageCount(), 1);
    delete previews[0]; // closed without printing
    EXPECT_EQ(logLines(QStringLiteral("[送货开单] 单号：XS-1 打印成功！")), 0);
    EXPECT_FALSE(isPrinted(QStringLiteral("XS-1")));

    run(Command::Preview);
    ASSERT_EQ(previews.size(), 2);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("note.pdf")));
    ASSERT_TRUE(previews[1]->printTo(printer));
    delete previews[1];
    EXPECT_EQ(logLines(QStringLiteral("[送货开单] 单号：XS-1 打印成功！")), 1);
    EXPECT_TRUE(isPrinted(QStringLiteral("XS-1")));
    EXPECT_EQ(marked, QStringList{QStringLiteral("XS-1")});
    EXPECT_EQ(printed, 0); // the preview printed itself
}

TEST_P(NotePrintingTest, ChooserPrintsWithItsBoxesAndMakesTheHighlightTheDefault)
{
    const QString far = QString::number(report::ScreenPixelsToMm(600));
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板一"), false);
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板二"), true);
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板三"), false,
                NoteTemplateJson(QStringLiteral("标题"),
                                 QStringLiteral("\"left\": %1, \"top\": 0, \"width\": 60, \"height\": 8").arg(far)));
    addTemplate(QStringLiteral("B"), QStringLiteral("对账单"), true);
    setSetting(1080, QStringLiteral("Y"));
    db().exec(QStringLiteral("UPDATE Client SET Credit = 100"));

    int shown = 0;
    printing->setChooserShown([&](TFrmSelectReport& chooser) {
        ++shown;
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("格式选择"));
        EXPECT_EQ(chooser.heading()->text(), services->words().customWord(1) + QStringLiteral("单打印"));
        EXPECT_TRUE(chooser.hidePricesBox()->isChecked());
        EXPECT_FALSE(chooser.hideMakerBox()->isChecked());
        ASSERT_EQ(chooser.rows().size(), 3);
        EXPECT_EQ(chooser.grid()->footerText(QStringLiteral("A_ReportName")), QStringLiteral("共3种格式"));
        EXPECT_EQ(chooser.currentRow()->name, QStringLiteral("标准模板二"));

        chooser.grid()->setCurrentRow(2);
        chooser.hideMakerBox()->setChecked(true);
        chooser.confirm();
        ASSERT_EQ(printed, 1);
        EXPECT_EQ(lastTemplate->title, QStringLiteral("标准模板三"));
        EXPECT_EQ(lastTemplate->findObjectAs<report::TextObject>(QStringLiteral("Price"))->text, QString());
        EXPECT_EQ(lastTemplate->findObjectAs<report::TextObject>(QStringLiteral("UserName"))->text, QString());
        EXPECT_FALSE(lastVariables.value(QStringLiteral("上次欠款")).isValid());
        EXPECT_NEAR(lastTemplate->findObjectAs<report::TextObject>(QStringLiteral("Memo1"))->left(),
                    report::ScreenPixelsToMm(600), 1e-9); // the chooser keeps a far title
        chooser.reject(); // cancelled, yet the highlight becomes the default
    });
    run(Command::ChoosePrint);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(defaultOf(QStringLiteral("A")), QStringLiteral("标准模板三"));
    EXPECT_EQ(defaultOf(QStringLiteral("B")), QStringLiteral("对账单"));
    EXPECT_EQ(templateDb->scalar(QStringLiteral("SELECT COUNT(*) FROM ReportInfo WHERE A_Default = '1'")).toInt(), 2);
    EXPECT_EQ(logLines(QStringLiteral("[送货开单] 单号：XS-1 打印成功！")), 1);

    // Without the template file the chooser does not open.
    templateDb.reset();
    printing->templates().deleteFile();
    run(Command::ChoosePreview);
    EXPECT_EQ(shown, 1);
}

TEST_P(NotePrintingTest, ChooserKeys)
{
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板一"), true);
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板二"), false);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("新格式.rmf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(NoteTemplateJson(QStringLiteral("新")));
    }

    printing->setChooserShown([&](TFrmSelectReport& chooser) {
        chooser.setFileChooser([&file] { return file; });
        chooser.show();
        QApplication::setActiveWindow(&chooser);
        QWidget* grid = chooser.grid();
        const auto key = [grid](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(grid, k, m);
            QApplication::processEvents();
        };
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        ASSERT_EQ(printed, 1);
        EXPECT_EQ(lastTemplate->title, QStringLiteral("标准模板二"));
        EXPECT_TRUE(chooser.isVisible());

        // No developer word set: Ctrl+Alt+R asks nothing.
        key(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_TRUE(prompter.textAsked.isEmpty());

        setSetting(TFrmSelectReport::kAddWordId, PasswordHash::make(QStringLiteral("add-word")));
        setSetting(TFrmSelectReport::kDeleteWordId, PasswordHash::make(QStringLiteral("del-word")));
        setSetting(TFrmSelectReport::kDesignWordId, PasswordHash::make(QStringLiteral("design-word")));
        // A file that is no template is refused and adds nothing.
        const QString broken = dir.filePath(QStringLiteral("坏文件.rmf"));
        {
            QFile f(broken);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a template");
        }
        chooser.setFileChooser([&broken] { return broken; });
        prompter.textAnswers = {QStringLiteral("add-word")};
        key(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式导入失败！"));
        EXPECT_EQ(chooser.rows().size(), 2);
        prompter.textAsked.clear();
        chooser.setFileChooser([&file] { return file; });

        prompter.textAnswers = {QStringLiteral("wrong"), QStringLiteral("add-word")};
        key(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_EQ(prompter.textAsked.size(), 1);
        EXPECT_EQ(prompter.textAsked[0], QStringList({"密码", "请输入开发人员密码：", ""}));
        EXPECT_EQ(chooser.rows().size(), 2); // a wrong word does nothing
        key(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式导入成功！"));
        ASSERT_EQ(chooser.rows().size(), 3);
        EXPECT_EQ(chooser.currentRow()->name, QStringLiteral("新格式"));
        EXPECT_EQ(templateDb->scalar(QStringLiteral("SELECT A_ModifyMaker FROM ReportInfo WHERE A_ReportName = '新格式'"))
                      .toString(),
                  services->operatorSession().name);

        // Design: the designer's save stores the template into the highlighted row.
        report::ReportDesigner* designer = nullptr;
        printing->setDesignerShown([&designer](report::ReportDesigner& d) { designer = &d; });
        prompter.textAnswers = {QStringLiteral("design-word")};
        key(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_NE(designer, nullptr);
        EXPECT_TRUE(designer->save());
        delete designer;
        const auto stored = report::ReportTemplate::load(
            templateDb->scalar(QStringLiteral("SELECT A_ReportContent FROM ReportInfo WHERE A_ReportName = '新格式'"))
                .toByteArray());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->title, QStringLiteral("新格式"));

        setSetting(TFrmSelectReport::kReplaceWordId, PasswordHash::make(QStringLiteral("replace-word")));
        chooser.grid()->setCurrentRow(1);
        prompter.textAnswers = {QStringLiteral("replace-word")};
        key(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式替换成功！"));
        ASSERT_EQ(chooser.rows().size(), 3);
        EXPECT_EQ(chooser.rows().at(1).name, QStringLiteral("新格式"));
        EXPECT_EQ(chooser.currentRow()->id, chooser.rows().at(1).id);

        prompter.textAnswers = {QStringLiteral("del-word")};
        key(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(chooser.rows().size(), 2);

        templateDb.reset();
        key(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("Successful Deleting Files!"));
        EXPECT_FALSE(QFile::exists(store->templateDatabasePath()));
        key(Qt::Key_Escape);
        EXPECT_FALSE(chooser.isVisible());
    });
    run(Command::ChoosePrint);
    // The file was deleted: closing changed nothing and did not bring it back.
    EXPECT_FALSE(QFile::exists(store->templateDatabasePath()));
}

TEST_P(NotePrintingTest, EscapeClosesTheChooserAndKeepsTheMovedHighlight)
{
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板一"), true);
    addTemplate(QStringLiteral("A"), QStringLiteral("标准模板二"), false);
    printing->setChooserShown([](TFrmSelectReport& chooser) {
        chooser.show();
        QApplication::setActiveWindow(&chooser);
        QTest::keyClick(chooser.grid(), Qt::Key_Down);
        QTest::keyClick(chooser.grid(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(chooser.isVisible());
    });
    run(Command::ChoosePreview);
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(defaultOf(QStringLiteral("A")), QStringLiteral("标准模板二"));
}

} // namespace

QM_ON_BOTH_ENGINES(NotePrintingTest);

} // namespace qm::test
