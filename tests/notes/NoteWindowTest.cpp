/*
 * Tests of the sales note window TFSaleXSD, driven end to end. The fixture seeds two products and
 * one customer, stores two settings and loads them, and opens a shown, active window. Each test
 * then works the window either with key clicks or with its command methods (newNote, editNote,
 * saveNote, cancelEdit, deleteNote). Meanwhile the FakePrompter records every message and hands
 * out scripted answers. The tests check the window state, the prompter's last text and the rows in
 * xsfh, xsfh_content and SysLog. QM_ON_BOTH_ENGINES at the end runs every test once per database
 * engine.
 */
#include "notes/ui/NoteHeaderBox.h"
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include "notes/ui/NoteBatchWindows.h"
#include "notes/ui/NoteLineGrid.h"
#include "notes/NoteLineModel.h"
#include "notes/ui/NoteListPanel.h"
#include "notes/ui/TFSaleXSD.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "support/WindowTest.h"
#include "support/XlsxDump.h"
#include "widgets/LookupCombo.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QLineEdit>
#include <QTest>
#include <QSqlQuery>
#include <QDebug>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

// Shares the database, services and prompter of WindowTest. SetUp must have run before open() or
// storedNote() are used.
class NoteWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // CP0001 has tysj 1.5 and CP0002 has tysj 2. The tests' expected totals come from these
        // two prices.
        db().exec(QStringLiteral("INSERT INTO itemcode (code, name, spec, unit, cbj, tysj, flags) VALUES "
                                 "('CP0001', '螺丝', 'M6', '个', 1, 1.5, -1), ('CP0002', '螺母', 'M8', '个', 1, 2, -1)"));
        db().exec(QStringLiteral("INSERT INTO client (code, name, address, contactman, tel, simple, flags) VALUES "
                                 "('KH0001', '华联五金', '文一路1号', '李四', '0571-1', '月结', -1)"));
        // Setting 1191 is how many blank lines a new note starts with. BlankLinesAndEmptyNames
        // changes it to 3 and expects three rows.
        Settings(db()).set(1191, QStringLiteral("1"));
        Settings(db()).set(1074, QStringLiteral("0"));
        // Runs after both sets, so the service settings hold the stored values when a window is
        // opened.
        services->settings().load(Settings(db()));
    }

    Database& db() { return services->db(); }

    // The window is shown and made active, and events are processed. Without this, key clicks and
    // QApplication::focusWidget would not reach its widgets.
    std::unique_ptr<TFSaleXSD> open()
    {
        auto w = std::make_unique<TFSaleXSD>(*services);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }

    // A stored note written by `user`, with marks.
    void storedNote(const QString& code, const QString& user = QStringLiteral("admin"), bool signedBack = false)
    {
        // Writes a header with Total 3 and one line of 2 × 1.5 = 3, so header and line agree. sh
        // is -1 for a signed-back note and 0 otherwise.
        db().exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, username, sh, orderdate, makedate, "
                                 "Total, fYSMoney, fWSMoney) VALUES (?, 'KH0001', '华联五金', ?, ?, ?, ?, 3, 3, 3)"),
                  {code, user, signedBack ? -1 : 0, db().dialect().toDb(QDateTime::currentDateTime()),
                   db().dialect().toDb(QDateTime::currentDateTime())});
        db().exec(QStringLiteral("INSERT INTO xsfh_content (mainform, itemcode, itemname, countt, price, zk, money) "
                                 "VALUES (?, 'CP0001', '螺丝', 2, 1.5, 100, 3)"),
                  {code});
    }

    // Returns the first column of the first row as an int. An invalid scalar becomes 0 through
    // QVariant::toInt.
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

    static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // processEvents after each click lets queued handlers, such as focus moves and editor
        // opening, finish before the test looks.
        QTest::keyClick(w, k, m);
        QApplication::processEvents();
    }
    static void type(QWidget* w, const QString& text)
    {
        QTest::keyClicks(w, text);
        QApplication::processEvents();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Typing into a grid cell: the first key opens the cell's editor, which takes the rest.
    static void typeCell(QWidget* grid, const QString& text)
    {
        // The first character goes to the grid and opens the cell editor. The remaining characters
        // go to whatever holds the focus after that, which is the editor.
        type(grid, text.left(1));
        type(focused(), text.mid(1));
    }
};

} // namespace

// A whole note from the keyboard: F2, the customer by code, two products
// with quantities, F6.
TEST_P(NoteWindowTest, KeyboardNote)
{
    auto w = open();
    // F2 starts a new note, the same as newNote().
    key(w.get(), Qt::Key_F2);
    ASSERT_TRUE(w->isEditing());
    auto* code = qobject_cast<QLineEdit*>(w->headerBox()->box(QStringLiteral("code")));
    // With automatic numbering the code box shows placeholder text and is disabled. The real
    // number appears only after the save, as checked below.
    EXPECT_EQ(code->text(), QStringLiteral("系统自动编号"));
    EXPECT_FALSE(code->isEnabled());

    w->headerBox()->focusBox(QStringLiteral("clientcode"));
    type(focused(), QStringLiteral("KH0001"));
    // Enter in the customer code box takes the customer and fills the other header fields from the
    // client row.
    key(focused(), Qt::Key_Return); // chooses the customer
    EXPECT_EQ(w->draft().header().text(QStringLiteral("clientname")), QStringLiteral("华联五金"));
    EXPECT_EQ(w->draft().header().text(QStringLiteral("address")), QStringLiteral("文一路1号"));

    // Enter walks the header and then on to the lines.
    for (int i = 0; i < 30 && focused() != w->lineGrid(); ++i)
        key(focused(), Qt::Key_Return);
    // Thirty Enters are a bound, not a count. The assertion stops the test if the header never
    // hands the focus to the grid.
    ASSERT_EQ(focused(), w->lineGrid());
    EXPECT_EQ(w->lineModel()->columnName(w->lineGrid()->currentIndex().column()), QStringLiteral("itemcode"));

    // Worked total: 4 × 1.5 + 10 × 2 = 6 + 20 = 26. That is the Total expected in the draft and in
    // xsfh.
    for (const auto& [product, quantity] : {std::pair{"CP0001", "4"}, std::pair{"CP0002", "10"}}) {
        typeCell(w->lineGrid(), QLatin1String(product));
        // Enter moves from the product cell towards the quantity cell, with at most eight presses.
        for (int i = 0; i < 8 && w->lineModel()->columnName(w->lineGrid()->currentIndex().column()) != "countt"; ++i)
            key(focused(), Qt::Key_Return);
        ASSERT_EQ(w->lineModel()->columnName(w->lineGrid()->currentIndex().column()), QStringLiteral("countt"));
        typeCell(w->lineGrid(), QLatin1String(quantity));
        key(focused(), Qt::Key_Return);
        // Through the remaining cells to the next line.
        const int row = w->lineGrid()->currentIndex().row();
        // Enter walks the rest of the line's cells until the current row changes, which starts the
        // next line for the second product.
        for (int i = 0; i < 40 && w->lineGrid()->currentIndex().row() == row; ++i)
            key(focused(), Qt::Key_Return);
    }
    EXPECT_DOUBLE_EQ(w->draft().header().number(QStringLiteral("Total")), 26.0);

    // F6 saves. If the window stays in edit mode, the prompter's last text is printed with the
    // failure.
    key(w.get(), Qt::Key_F6);
    EXPECT_FALSE(w->isEditing()) << prompter.lastText().toStdString();
    const QString saved = db().scalar(QStringLiteral("SELECT code FROM xsfh")).toString();
    EXPECT_TRUE(saved.startsWith(QStringLiteral("XSD-"))) << saved.toStdString();
    EXPECT_EQ(code->text(), saved);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM xsfh_content WHERE mainform = ?"), {saved}), 2);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT Total FROM xsfh")).toDouble(), 26.0);
    // One save of a new note writes exactly one 新增 log row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act = '新增'")), 1);
}

// Refused saves stay in edit mode, show the message, spend no number and log nothing.
TEST_P(NoteWindowTest, RefusedSaves)
{
    // With fBit -1 on field '005' the save of a note without a customer is refused. The caption of
    // the refusal is checked as well.
    db().exec(QStringLiteral("UPDATE tSysField SET fBit = -1 WHERE fCode = '005'"));
    auto w = open();
    ASSERT_TRUE(w->newNote());
    EXPECT_FALSE(w->saveNote());
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("客户名称不能为空！"));
    EXPECT_EQ(prompter.shown.last().message.caption, QStringLiteral("系统信息"));

    // A typed number that another note carries.
    db().exec(QStringLiteral("UPDATE tSysField SET fBit = 0"));
    // With A_AutoCode 0 the code box is enabled, so a number can be typed by hand.
    db().exec(QStringLiteral("UPDATE BillInfo SET A_AutoCode = 0 WHERE A_ClassName = 'A'"));
    storedNote(QStringLiteral("N-1"));
    auto w2 = open();
    ASSERT_TRUE(w2->newNote());
    auto* code = qobject_cast<QLineEdit*>(w2->headerBox()->box(QStringLiteral("code")));
    EXPECT_TRUE(code->isEnabled());
    code->setText(QStringLiteral("N-1"));
    EXPECT_FALSE(w2->saveNote());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("单号重复，请重新输入！"));
    // Only the stored N-1 exists. The refused duplicate wrote no header.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM xsfh")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act IN ('新增', '修改')")), 0);
}

// Blank lines: a note started with three, one filled, is saved with one line.
TEST_P(NoteWindowTest, BlankLinesAndEmptyNames)
{
    // Three blank lines at the start. Only the filled one is saved, at 3 × 2 = 6.
    Settings(db()).set(1191, QStringLiteral("3"));
    auto w = open();
    ASSERT_TRUE(w->newNote());
    EXPECT_EQ(w->lineModel()->rowCount(), 3);
    w->typeIntoLine(QStringLiteral("itemcode"), QStringLiteral("CP0002"));
    w->typeIntoLine(QStringLiteral("countt"), 3);
    ASSERT_TRUE(w->saveNote()) << prompter.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM xsfh_content")), 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT money FROM xsfh_content")).toDouble(), 6.0);
}

// Cancel and close ask first; their answers decide.
TEST_P(NoteWindowTest, CancelAndClose)
{
    storedNote(QStringLiteral("N-1"));
    auto w = open();
    // Edits the only stored note, N-1, whose stored quantity is 2.
    ASSERT_TRUE(w->editNote());
    w->typeIntoLine(QStringLiteral("countt"), 9);

    // Cancel to the confirmation keeps the edit. Ok then discards it and the line goes back to
    // quantity 2.
    prompter.answers = {Prompter::Answer::Cancel};
    EXPECT_FALSE(w->cancelEdit());
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您确定要取消本次操作吗？"));

    prompter.answers = {Prompter::Answer::Ok};
    EXPECT_TRUE(w->cancelEdit());
    EXPECT_FALSE(w->isEditing());
    EXPECT_DOUBLE_EQ(w->draft().lines().at(0).number(QStringLiteral("countt")), 2.0);

    // Closing while editing: Cancel keeps the window, No discards.
    ASSERT_TRUE(w->editNote());
    w->typeIntoLine(QStringLiteral("countt"), 7);
    prompter.answers = {Prompter::Answer::Cancel};
    // Closing while editing asks whether to save. Cancel makes close() return false and the window
    // stays visible.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("是否保存当前修改？"));
    prompter.answers = {Prompter::Answer::No};
    EXPECT_TRUE(w->close());
    // No closes without saving, so the stored quantity is still 2. The close writes one 退出 log
    // row.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT countt FROM xsfh_content")).toDouble(), 2.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act = '退出'")), 1);
}

// Closing with Yes saves; an edited note keeps its number and its lines.
TEST_P(NoteWindowTest, CloseWithYesSaves)
{
    storedNote(QStringLiteral("N-1"));
    auto w = open();
    ASSERT_TRUE(w->editNote());
    w->typeIntoLine(QStringLiteral("countt"), 7);
    prompter.answers = {Prompter::Answer::Yes};
    EXPECT_TRUE(w->close());
    // Yes saves the edited line on close: 7 × 1.5 = 10.5. The note keeps its number N-1 and logs
    // 修改 once.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT money FROM xsfh_content WHERE mainform = 'N-1'")).toDouble(),
                     10.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act = '修改'")), 1);
}

// Deleting asks with the note number. No leaves the header. Yes removes the header and its lines
// and logs 删除 with the number at the end of A_ActLog.
TEST_P(NoteWindowTest, DeleteAsksAndLogs)
{
    storedNote(QStringLiteral("N-1"));
    auto w = open();
    prompter.answers = {Prompter::Answer::No};
    EXPECT_FALSE(w->deleteNote());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您确定要删除单据编号“N-1”吗？"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM xsfh")), 1);
    prompter.answers = {Prompter::Answer::Yes};
    EXPECT_TRUE(w->deleteNote());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM xsfh")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM xsfh_content")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act = '删除' AND A_ActLog LIKE '%N-1'")), 1);

    // Nothing left: edit and delete say so.
    prompter.clear();
    // With the table empty, editNote refuses with the empty-table message.
    EXPECT_FALSE(w->editNote());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));
}

// Who may change which note: own notes only, rights, and the signed-back rule.
TEST_P(NoteWindowTest, ChangeRules)
{
    storedNote(QStringLiteral("N-1"), QStringLiteral("王五"));
    // With editSelf on, a note written by another user can be neither edited nor deleted.
    services->operatorSession().editSelf = true;
    auto w = open();
    EXPECT_FALSE(w->editNote());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("该单是由其他用户开的，你无权限修改！"));
    EXPECT_FALSE(w->deleteNote());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("该单是由其他用户开的，你无权限删除！"));

    services->operatorSession().editSelf = false;
    services->operatorSession().superUser = false;
    // Without super-user rights and with every sales right off, newNote is refused and no edit
    // starts.
    services->operatorSession().rightsSales = QStringLiteral("0000000000");
    EXPECT_FALSE(w->newNote());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您没有该操作权限！"));
    EXPECT_FALSE(w->isEditing());
}

TEST_P(NoteWindowTest, SignedNotesStayWith1190)
{
    // With 1190 set to Y, a signed-back note is locked. The unsigned N-2 stays editable, while on
    // N-1 Edit and Delete are disabled and editNote fails.
    Settings(db()).set(1190, QStringLiteral("Y"));
    storedNote(QStringLiteral("N-1"), QStringLiteral("admin"), true);
    storedNote(QStringLiteral("N-2"));
    auto w = open();
    w->goLast();
    EXPECT_TRUE(w->action(QStringLiteral("Act_Edit"))->isEnabled());
    w->goFirst();
    EXPECT_EQ(w->listPanel()->currentCode(), QStringLiteral("N-1"));
    EXPECT_FALSE(w->action(QStringLiteral("Act_Edit"))->isEnabled());
    EXPECT_FALSE(w->action(QStringLiteral("Act_Delete"))->isEnabled());
    EXPECT_FALSE(w->editNote());
}

// Ctrl+A and Ctrl+D belong to the grid while it has the focus.
TEST_P(NoteWindowTest, GridKeysAppendAndDeleteLines)
{
    auto w = open();
    ASSERT_TRUE(w->newNote());
    w->typeIntoLine(QStringLiteral("itemname"), QStringLiteral("新品"));
    w->lineGrid()->setFocus();
    // Ctrl+A appends a line and Ctrl+D removes one. Both go to the grid because it holds the
    // focus, and the note stays in edit mode.
    key(w->lineGrid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w->draft().lineCount(), 2);
    key(w->lineGrid(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->draft().lineCount(), 1);
    EXPECT_TRUE(w->isEditing());
}

// F9 exports the list as queried, every note of it, and logs the export;
// an empty list says so instead.
TEST_P(NoteWindowTest, ExportF9WritesTheListedNotes)
{
    // The temporary directory and the exported file are removed when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.xlsx"));
    QTextBrowser opened;
    // File URLs opened through QDesktopServices go to the browser's setSource. This records the
    // open, which the last check reads, instead of launching another program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    {
        auto empty = open();
        // The chooser stands in for the save dialog and always returns the same path. A refused
        // export must not create that file.
        empty->setExportFileChooser([&](QWidget*, const QString&) { return file; });
        key(empty.get(), Qt::Key_F9);
        EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));
        EXPECT_FALSE(QFile::exists(file));
    }
    for (const char* code : {"N-1", "N-2", "N-3"})
        storedNote(QString::fromLatin1(code));
    auto w = open();
    w->setExportFileChooser([&](QWidget*, const QString&) { return file; });
    prompter.clear();
    key(w.get(), Qt::Key_F9);
    // Unset while the browser still exists, so no handler points at a destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.lastText().toStdString();
    const XlsxDump d = ReadXlsx(file);
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    // Sheet layout as checked: the window title in A1, headings in row 2, the three notes in rows
    // 4 to 6 in code order, and the 合计 row in row 7 with 3 under the code column.
    EXPECT_EQ(d.text(QStringLiteral("A1")), w->windowTitle());
    EXPECT_EQ(d.text(QStringLiteral("G2")), QStringLiteral("状态"));
    EXPECT_EQ(d.text(QStringLiteral("E4")), QStringLiteral("N-1"));
    EXPECT_EQ(d.text(QStringLiteral("E6")), QStringLiteral("N-3"));
    EXPECT_EQ(d.text(QStringLiteral("B7")), QStringLiteral("合计："));
    EXPECT_EQ(d.text(QStringLiteral("E7")), QStringLiteral("3"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act = ? AND A_ActLog = ?"),
                    {QStringLiteral("导出"), QStringLiteral("[%1]导出成功！").arg(w->windowTitle())}),
              1);
    EXPECT_EQ(opened.source(), QUrl::fromLocalFile(file));
}

// "批处理" runs over every note the list finds, and the list shows the marks after.
TEST_P(NoteWindowTest, BatchMarksEveryListedNote)
{
    for (const char* code : {"N-1", "N-2", "N-3"})
        storedNote(QString::fromLatin1(code));
    auto w = open();
    QString question;
    // The runner takes the place of running the dialog. It picks 已收款, chooses every note and
    // queues Yes for the confirmation. Then it clicks OK, keeps the question asked and returns the
    // dialog's result.
    w->setBatchRunner([&](QDialog& dialog) {
        auto& batch = static_cast<TFrmFinalGoodsBatch&>(dialog);
        batch.actionBox()->setCurrentText(QStringLiteral("已收款"));
        batch.everyNoteButton()->setChecked(true);
        prompter.answers = {Prompter::Answer::Yes};
        QTest::mouseClick(batch.findChild<QPushButton*>(QStringLiteral("BtnOK")), Qt::LeftButton);
        question = prompter.lastText();
        return int(batch.result());
    });
    w->findChild<QAction*>(QStringLiteral("N_Batch"))->trigger();
    EXPECT_EQ(question, QStringLiteral("您确定将表格中的所有单据设为 [已收款] 状态吗？"));
    // In this test all three listed notes end with sk, sh and dy nonzero.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Xsfh WHERE sk <> 0 AND sh <> 0 AND dy <> 0")), 3);
}

// Instantiates every test of the fixture once for each database engine.
QM_ON_BOTH_ENGINES(NoteWindowTest);

} // namespace qm::test
