#include "notes/ui/TFSaleXSD.h"
#include "printing/BatchNotePrint.h"
#include "printing/ui/TFrmBatchPrint.h"
#include "store/BillNumbering.h"
#include "report/ui/ReportPreview.h"
#include "widgets/WindowActions.h"

#include "PrintingFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace qm::test {

namespace {

class BatchPrintTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        services->operatorSession().name = QStringLiteral("张三");
        addTemplate(QStringLiteral("A"), QStringLiteral("送货单"), true);
        for (const char* code : {"XS-0105-001", "XS-0105-002", "XS-0105-010", "XS-0105-011"})
            storeNote(QString::fromLatin1(code), {{QStringLiteral("P1"), QStringLiteral("螺丝")}});
        storeNote(QStringLiteral("XS-0105-003"), {{QStringLiteral("P1"), QStringLiteral("螺丝")}}, QStringLiteral("现金"),
                  true);
        // Another operator's note, and a header without lines.
        storeNote(QStringLiteral("XS-0105-004"), {{QStringLiteral("P2"), QStringLiteral("垫片")}});
        db().exec(QStringLiteral("UPDATE Xsfh SET username = '赵六' WHERE code = 'XS-0105-004'"));
        db().exec(QStringLiteral("INSERT INTO Xsfh (code, clientname) VALUES ('XS-0105-005', '华联五金')"));
    }

    QStringList select(const QString& from, const QString& to)
    {
        BatchNoteSelection s;
        s.from = from;
        s.to = to;
        return SelectBatchNotes(db(), s);
    }
};

// The template boxes of the batch windows: every template of the class with
// the default chosen, or the default alone when the firm keeps one format.
TEST_P(BatchPrintTest, TemplateBoxOffersTheDefaultAloneWhenTheFirmKeepsOneFormat)
{
    addTemplate(QStringLiteral("A"), QStringLiteral("二联单"), false);
    addTemplate(QStringLiteral("B"), QStringLiteral("对账单一"), false);
    addTemplate(QStringLiteral("B"), QStringLiteral("对账单二"), true);
    const struct {
        const char* className;
        int setting;
        const char* value;
        QStringList offered;
        const char* chosen;
    } cases[] = {
        {"A", 1081, "N", {"送货单", "二联单"}, "送货单"},
        {"A", 1081, "Y", {"送货单"}, "送货单"},
        {"B", 1082, "N", {"对账单一", "对账单二"}, "对账单二"},
        {"B", 1082, "Y", {"对账单二"}, "对账单二"},
        {"C", 1081, "N", {}, nullptr},
    };
    for (const auto& c : cases) {
        setSetting(c.setting, QString::fromLatin1(c.value));
        QWidget owner;
        TemplateChoiceBox box(*printing, QLatin1String(c.className), c.setting, &owner);
        QStringList offered;
        for (int i = 0; i < box.count(); ++i)
            offered << box.itemText(i);
        EXPECT_EQ(offered, c.offered) << c.className << c.value;
        EXPECT_EQ(box.chosen() ? box.chosen()->name : QString(), QString::fromUtf8(c.chosen ? c.chosen : ""))
            << c.className << c.value;
    }
}

TEST_P(BatchPrintTest, RangeComparesNumbersAsTextAndListBindsEachNumber)
{
    EXPECT_EQ(select(QStringLiteral("XS-0105-001"), QStringLiteral("XS-0105-010")),
              (QStringList{"XS-0105-001", "XS-0105-002", "XS-0105-003", "XS-0105-004", "XS-0105-010"}));
    EXPECT_TRUE(select(QStringLiteral("XS-0105-010"), QStringLiteral("XS-0105-001")).isEmpty());

    BatchNoteSelection list;
    list.mode = BatchNoteSelection::Mode::List;
    list.list = QStringLiteral("'XS-0105-011','XS-0105-001',XS-0105-001 'x'') OR 1=1 --'");
    EXPECT_EQ(SelectBatchNotes(db(), list), (QStringList{"XS-0105-011", "XS-0105-001"})); // as listed

    struct Refusal {
        BatchNoteSelection selection;
        QString message;
    };
    using Mode = BatchNoteSelection::Mode;
    const QList<Refusal> refusals = {
        {{Mode::Range, QStringLiteral("  "), QStringLiteral("A"), {}}, QStringLiteral("请输入起始编号。")},
        {{Mode::Range, QStringLiteral("A"), QString(), {}}, QStringLiteral("请输入结束编号。")},
        {{Mode::List, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral(" , ")}, QStringLiteral("请指定筛选编号。")},
    };
    for (const Refusal& r : refusals) {
        ASSERT_TRUE(r.selection.refusal().has_value()) << r.message.toStdString();
        EXPECT_EQ(r.selection.refusal()->message, r.message);
    }
}

TEST_P(BatchPrintTest, OnePreviewWhosePrintMarksTheBatchAndLogsOnce)
{
    setSetting(1189, QStringLiteral("Y"));
    setSetting(1080, QStringLiteral("Y"));
    QList<report::ReportPreview*> previews;
    printing->setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });
    QStringList refreshed;
    TFrmBatchPrint window(*printing, QStringLiteral("XS-0105-011"),
                          [&refreshed](const QString& code) { refreshed << code; });
    EXPECT_EQ(window.fromBox()->text(), QStringLiteral("XS-0105-011"));
    EXPECT_EQ(window.templateBox()->currentText(), QStringLiteral("送货单"));
    EXPECT_TRUE(window.hidePricesBox()->isChecked());

    window.fromBox()->clear();
    window.confirm();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请输入起始编号。"));
    EXPECT_TRUE(previews.isEmpty());

    // A start past the end: an empty preview.
    window.fromBox()->setText(QStringLiteral("XS-0105-010"));
    window.toBox()->setText(QStringLiteral("XS-0105-001"));
    window.confirm();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0]->pageCount(), 0);
    delete previews.takeFirst();

    window.fromBox()->setText(QStringLiteral("XS-0105-001"));
    window.toBox()->setText(QStringLiteral("XS-0105-010"));
    window.confirm();
    ASSERT_EQ(previews.size(), 1);
    // Each note on a form of its own, prices kept off every one.
    const auto& pages = previews[0]->pages();
    ASSERT_EQ(pages.size(), 5u);
    QStringList numbers;
    for (const report::PreparedPage& page : pages)
        for (const report::PagePrimitive& item : page.items) {
            if (item.objectName == QLatin1String("FBillNo"))
                numbers << item.text;
            if (item.objectName == QLatin1String("Price")) {
                EXPECT_TRUE(item.text.isEmpty());
            }
        }
    EXPECT_EQ(numbers, (QStringList{"NO:XS-0105-001", "NO:XS-0105-002", "NO:XS-0105-003", "NO:XS-0105-004",
                                    "NO:XS-0105-010"}));
    EXPECT_EQ(logLines(BatchPrintLogSubject({"XS-0105-001", "XS-0105-002", "XS-0105-003", "XS-0105-004", "XS-0105-010"})
                       + QStringLiteral(" 打印成功！")),
              0);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("batch.pdf")));
    ASSERT_TRUE(previews[0]->printTo(printer));
    delete previews[0];
    EXPECT_EQ(logLines(QStringLiteral("[批量打印] 单号：XS-0105-001,XS-0105-002,XS-0105-003,XS-0105-004,XS-0105-010 "
                                      "打印成功！")),
              1);
    for (const char* code : {"XS-0105-001", "XS-0105-002", "XS-0105-004", "XS-0105-010"})
        EXPECT_TRUE(isPrinted(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(isPrinted(QStringLiteral("XS-0105-003"))); // void
    EXPECT_FALSE(isPrinted(QStringLiteral("XS-0105-011"))); // the note window's note is not the batch
    EXPECT_EQ(refreshed, QStringList{QStringLiteral("XS-0105-011")});
}

TEST_P(BatchPrintTest, ListModeAndNoMarkWithoutTheSetting)
{
    setSetting(1189, QStringLiteral("N"));
    QList<report::ReportPreview*> previews;
    printing->setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });
    TFrmBatchPrint window(*printing, QStringLiteral("XS-0105-001"), {});
    window.listMode()->setChecked(true);
    window.confirm();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请指定筛选编号。"));
    window.listBox()->setText(QStringLiteral("'XS-0105-011','XS-0105-002'"));
    window.confirm();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0]->pageCount(), 2);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("batch.pdf")));
    ASSERT_TRUE(previews[0]->printTo(printer));
    delete previews[0];
    EXPECT_EQ(logLines(QStringLiteral("[批量打印] 单号：XS-0105-011,XS-0105-002 打印成功！")), 1);
    EXPECT_FALSE(isPrinted(QStringLiteral("XS-0105-002")));
}

TEST_P(BatchPrintTest, NoteWindowOpensTheBatchAtItsNote)
{
    const QVariant now = db().dialect().toDb(QDateTime::currentDateTime());
    db().exec(QStringLiteral("UPDATE Xsfh SET orderdate = ?, makedate = ?"), {now, now});
    TFSaleXSD window(*services);
    window.setPrintCommands(printing.get());
    const QString current = window.draft().header().text(QStringLiteral("code"));
    ASSERT_FALSE(current.isEmpty());
    int opened = 0;
    printing->setBatchWindowShown([&](TFrmBatchPrint& batch) {
        ++opened;
        EXPECT_EQ(batch.windowTitle(), QStringLiteral("批量打印"));
        EXPECT_EQ(batch.fromBox()->text(), current);
        EXPECT_EQ(batch.toBox()->text(), current);
    });
    window.action(QStringLiteral("Act_BatchPrint"))->trigger();
    EXPECT_EQ(opened, 1);

    // Blank forms: the same window, blank printing ticked, notes out of reach.
    printing->setBatchWindowShown([&](TFrmBatchPrint& batch) {
        ++opened;
        EXPECT_TRUE(batch.blankBox()->isChecked());
        EXPECT_TRUE(batch.copiesBox()->isEnabled());
        EXPECT_FALSE(batch.fromBox()->isEnabled());
        EXPECT_FALSE(batch.listBox()->isEnabled());
        EXPECT_FALSE(batch.hidePricesBox()->isEnabled());
        batch.blankBox()->setChecked(false);
        EXPECT_TRUE(batch.fromBox()->isEnabled());
        EXPECT_FALSE(batch.copiesBox()->isEnabled());
    });
    window.action(QStringLiteral("Act_BlankPrint"))->trigger();
    EXPECT_EQ(opened, 2);
}

// The numbers on one page's FBillNo, page by page.
QStringList FormNumbers(const report::ReportPreview& preview)
{
    QStringList numbers;
    for (const report::PreparedPage& page : preview.pages())
        for (const report::PagePrimitive& item : page.items)
            if (item.objectName == QLatin1String("FBillNo"))
                numbers << item.text;
    return numbers;
}

TEST_P(BatchPrintTest, BlankFormsCarryReservedNumbersTheNextNoteFollows)
{
    QList<report::ReportPreview*> previews;
    printing->setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });
    const auto nextNote = [this] { return NextBillCode(db(), QStringLiteral("1012"), "A", "xsfh"); };
    const QString first = nextNote();
    const QString stem = first.left(first.size() - 3);
    const int sequence = first.right(3).toInt();
    const auto number = [&](int step) { return stem + QStringLiteral("%1").arg(sequence + step, 3, 10, QLatin1Char('0')); };
    const QStringList expected{first, number(1), number(2)};

    TFrmBatchPrint window(*printing, QStringLiteral("XS-0105-001"), {});
    window.blankBox()->setChecked(true);
    window.blankNumbersBox()->setChecked(true);
    window.copiesBox()->setValue(3);
    window.confirm();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(FormNumbers(*previews[0]),
              (QStringList{"NO:" + expected[0], "NO:" + expected[1], "NO:" + expected[2]}));
    // Each form shows its maker and nothing of a written note.
    for (const report::PreparedPage& page : previews[0]->pages())
        for (const report::PagePrimitive& item : page.items) {
            if (item.objectName == QLatin1String("UserName")) {
                EXPECT_EQ(item.text, QStringLiteral("张三"));
            }
            // Nor anything in the rows of lines.
            for (const char* empty : {"SumMoneyN", "TheHK", "LineName", "Qty", "Price", "Money"})
                if (item.objectName == QLatin1String(empty)) {
                    EXPECT_TRUE(item.text.isEmpty()) << empty << ": " << item.text.toStdString();
                }
        }
    EXPECT_EQ(templateDb->scalar(QStringLiteral("SELECT COUNT(*) FROM Xsfh_Content1")).toInt(), 3);
    // Looking at the forms holds nothing back.
    EXPECT_EQ(nextNote(), first);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("blank.pdf")));
    ASSERT_TRUE(previews[0]->printTo(printer));
    // Printed, the numbers are held: the note saved after the forms takes the number after them.
    EXPECT_EQ(nextNote(), number(3));
    // Printed again from the same preview: the same forms, nothing more held.
    ASSERT_TRUE(previews[0]->printTo(printer));
    EXPECT_EQ(nextNote(), number(3));
    EXPECT_EQ(FormNumbers(*previews[0]),
              (QStringList{"NO:" + expected[0], "NO:" + expected[1], "NO:" + expected[2]}));
    delete previews.takeFirst();
    EXPECT_EQ(logLines(BlankFormsLogSubject(expected) + QStringLiteral(" 打印成功！")), 2);

    // Without their numbers: "NO．" alone; the last run's rows replace the earlier.
    window.blankNumbersBox()->setChecked(false);
    window.copiesBox()->setValue(2);
    window.confirm();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(FormNumbers(*previews[0]), (QStringList{QStringLiteral("NO．"), QStringLiteral("NO．")}));
    delete previews.takeFirst();
    EXPECT_EQ(templateDb->scalar(QStringLiteral("SELECT COUNT(*) FROM Xsfh_Content1")).toInt(), 2);
    EXPECT_EQ(nextNote(), number(3)); // nothing on paper, nothing held back
}

QM_ON_BOTH_ENGINES(BatchPrintTest);

} // namespace

} // namespace qm::test
