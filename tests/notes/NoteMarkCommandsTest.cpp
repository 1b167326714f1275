/*
 * Drives the delivery-note mark commands through a bare widget window. Each test stores rows in
 * Xsfh, makes one row current through the same getter the list uses, calls refresh and then
 * triggers actions found by object name among the window's children. Results are read back in
 * three ways: the stored flag columns, the noteChanged and batchRequested signals, and the
 * prompter stub, which records every message and text prompt. Enabled states come from the last
 * refresh or from the commands' own update after a mark, while the marks themselves are checked
 * against the stored row. Rights sit per operator in a 23-character string on the employee row.
 */
#include "notes/ui/NoteMarkCommands.h"
#include "notes/NoteMarks.h"
#include "store/Settings.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QSignalSpy>
#include <QWidget>

using namespace qm;

namespace {

// Fixture owning the window and the commands under test; current is the record the commands treat
// as the current note, read through the lambda each time an action runs.
class NoteMarkCommandsTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        // GoogleTest does not run the body after a skip or fatal failure in SetUp, so returning
        // early leaves window and commands unset.
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = std::make_unique<QWidget>();
        // The title is later checked as the parent title of shown messages, which shows they are
        // raised over this window.
        window->setWindowTitle(QStringLiteral("送货单管理"));
        // action() looks up the commands' QActions among the window's children, so the window must
        // exist for every lookup.
        commands = new NoteMarkCommands(*services, window.get());
        // The lambda returns the member at each call, so assigning current changes what the next
        // trigger acts on, even without another refresh.
        commands->setCurrentNote([this] { return current; });
    }
    void TearDown() override
    {
        window.reset();
        WindowTest::TearDown();
    }

    // Stores a note with total 100, nothing received and balance 100; flags hold -1 for set and 0
    // for clear, so signedBack sets only sh.
    void addNote(const QString& code, bool signedBack = false)
    {
        store->main().exec("INSERT INTO Xsfh (code, Total, fYHMoney, fYSMoney, fYFMoney, fWSMoney, dy, sh, sk, zf) "
                           "VALUES (?, 100, 0, 100, 0, 100, 0, ?, 0, 0)",
                           {code, signedBack ? -1 : 0});
    }
    // Makes the stored note current, as the list does, and opens the menu.
    void select(const QString& code, bool browsing = true)
    {
        // Reads the row back so current carries the stored columns; refresh is told the list is
        // empty when no row was found, and browsing false stands for a note being edited.
        current = NoteMarks(*services).note(code);
        commands->refresh(current, current.isEmpty(), browsing);
    }
    // Reads a fresh row each time, so it sees what the commands wrote rather than the possibly
    // stale current.
    bool flag(const QString& code, const char* column) { return NoteFlag(NoteMarks(*services).note(code), column); }
    QAction* action(const char* name) { return window->findChild<QAction*>(QLatin1String(name)); }

    // An operator whose delivery-note rights hold exactly the given positions.
    void loginWithRights(std::initializer_list<int> positions)
    {
        // Positions are 1-based: {8} sets index 7, giving seven zeros, a one and fifteen zeros.
        QString rights(23, QLatin1Char('0'));
        for (int p : positions)
            rights[p - 1] = QLatin1Char('1');
        // A_Name is the name later stamped into the who columns; later rights changes rewrite
        // A_XSGL on this same row.
        store->main().exec("INSERT INTO Employee (A_ID, A_Code, A_Name, A_XTWH, A_JCSJ, A_XSGL, A_Flag) "
                           "VALUES (2, 'clerk', '张三', '', '', ?, 0)",
                           {rights});
        // The tests call loginAs again after each change to A_XSGL so the session takes up the new
        // string.
        loginAs("clerk");
    }

    std::unique_ptr<QWidget> window;
    NoteMarkCommands* commands = nullptr;
    QSqlRecord current;
};

TEST_P(NoteMarkCommandsTest, MenusInOrderWithCaptionsFromTheCurrentNote)
{
    // Separators are listed as "-": receipt, three marks and batch, split into three groups.
    QStringList list;
    for (QAction* a : commands->listMenuActions())
        list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(list, (QStringList{"销售收款", "-", "标记已签回", "标记已收款", "标记已作废", "-", "批处理"}));
    QStringList more;
    // The more menu holds the same five commands without separators, identified by object name.
    for (QAction* a : commands->moreMenuActions())
        more << a->objectName();
    EXPECT_EQ(more, (QStringList{"N_Receipt", "N_SignBack", "N_Paid", "N_Void", "N_Batch"}));
    EXPECT_EQ(action("N_Receipt")->shortcut(), QKeySequence(Qt::Key_F8));

    // Before any note is reported nothing can be marked.
    EXPECT_FALSE(action("N_SignBack")->isEnabled());

    // C-1 is signed back, so the sign-back item shows its undo caption, paid becomes possible and
    // void is refused, since a signed note is not voided.
    addNote("C-1", true);
    select("C-1");
    EXPECT_EQ(action("N_SignBack")->text(), QStringLiteral("反签"));
    EXPECT_TRUE(action("N_SignBack")->isEnabled());
    EXPECT_TRUE(action("N_Paid")->isEnabled());
    EXPECT_FALSE(action("N_Void")->isEnabled());
    EXPECT_TRUE(action("N_Receipt")->isEnabled());
    EXPECT_TRUE(action("N_Batch")->isEnabled());

    // While a note is edited none of them is available, F8 included.
    select("C-1", false);
    for (QAction* a : commands->moreMenuActions())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Neither the action nor a direct receipt() call may open the amount box while editing.
    action("N_Receipt")->trigger();
    commands->receipt();
    EXPECT_TRUE(prompter.textAsked.isEmpty());
}

TEST_P(NoteMarkCommandsTest, MarkItemsNeedTheirRights)
{
    struct Case {
        const char* action;
        int right;
        const char* flag;
        const char* who;
        bool signedBefore;
    };
    // Each mark has its own position in the rights string; paid is tried on a note already signed
    // back, because an unsigned note refuses payment whatever the rights.
    const Case cases[] = {
        {"N_SignBack", 8, "sh", "shman", false},
        {"N_Paid", 9, "sk", "skman", true},
        {"N_Void", 10, "zf", "zfman", false},
    };
    // Creates the clerk row once; the loop then only rewrites its rights.
    loginWithRights({8});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const QString code = QStringLiteral("R-%1").arg(++n);
        addNote(code, c.signedBefore);
        // Without the right: the message, and the note stays as it was.
        store->main().exec("UPDATE Employee SET A_XSGL = ? WHERE A_Code = 'clerk'",
                           {QString(23, QLatin1Char('1')).replace(c.right - 1, 1, QLatin1Char('0'))});
        // All rights except the one under test, e.g. for N_Paid position 9 is 0 and the other 22
        // are 1, so the refusal can only come from that position.
        loginAs("clerk");
        QSignalSpy changed(commands, &NoteMarkCommands::noteChanged);
        prompter.shown.clear();
        select(code);
        action(c.action)->trigger();
        // Exactly one message, with its caption and the window as parent.
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.shown[0].message.text, QStringLiteral("您没有该操作权限！"));
        EXPECT_EQ(prompter.shown[0].message.caption, QStringLiteral("提示"));
        EXPECT_EQ(prompter.shown[0].parentTitle, QStringLiteral("送货单管理"));
        EXPECT_FALSE(flag(code, c.flag));
        // A refused mark sends no noteChanged.
        EXPECT_EQ(changed.count(), 0);

        // With it: set, the window told, and the caption turns to the undo.
        store->main().exec("UPDATE Employee SET A_XSGL = ? WHERE A_Code = 'clerk'",
                           {QString(23, QLatin1Char('0')).replace(c.right - 1, 1, QLatin1Char('1'))});
        // Now only the tested position is set, so that single right is enough for the mark.
        loginAs("clerk");
        // select is not called again; the commands still act on current through the lambda.
        action(c.action)->trigger();
        EXPECT_TRUE(flag(code, c.flag));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed[0][0].toString(), code);
        // No refresh happens in between, so the commands update their own action after a
        // successful mark.
        EXPECT_NE(action(c.action)->text().left(2), QStringLiteral("标记")) << "the caption turns at once";
        // The who column takes the A_Name stored by loginWithRights.
        EXPECT_EQ(NoteMarks(*services).note(code).value(c.who).toString(), QStringLiteral("张三"));
    }
}

TEST_P(NoteMarkCommandsTest, ReceiptNeedsNoRightAndTellsTheWindow)
{
    // No rights at all, yet the receipt still runs.
    loginWithRights({});
    addNote("K-1");
    select("K-1");
    QSignalSpy changed(commands, &NoteMarkCommands::noteChanged);
    // Answering exactly the shown balance of 100 settles it without the settle question, so no
    // message appears and the balance drops to 0.
    prompter.textAnswers = {QStringLiteral("100")};
    action("N_Receipt")->trigger();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_DOUBLE_EQ(store->main().scalar("SELECT fWSMoney FROM Xsfh WHERE code = 'K-1'").toDouble(), 0);

    // Cancelled: nothing to re-read. An empty list: nothing at all.
    prompter.textAnswers = {std::nullopt};
    // The nullopt answer cancels the amount box, so K-2 stays as stored and no signal is sent.
    addNote("K-2");
    select("K-2");
    action("N_Receipt")->trigger();
    // With the list reported empty the action asks nothing: textAsked stays at two, one prompt for
    // K-1 and one for K-2.
    current = QSqlRecord();
    commands->refresh(current, true, true);
    action("N_Receipt")->trigger();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(prompter.textAsked.size(), 2);
}

TEST_P(NoteMarkCommandsTest, BatchChecksItsRightAndTheList)
{
    QSignalSpy requested(commands, &NoteMarkCommands::batchRequested);
    // Positions 8 to 10 cover the three marks but not batch, so the no-rights message appears.
    loginWithRights({8, 9, 10});
    addNote("B-1");
    select("B-1");
    action("N_Batch")->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您没有该操作权限！"));
    EXPECT_EQ(requested.count(), 0);

    // admin gets past the rights check, which lets the empty-list refusal show.
    loginAs("admin");
    current = QSqlRecord();
    commands->refresh(current, true, true);
    action("N_Batch")->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));
    EXPECT_EQ(requested.count(), 0);

    // With a current note and the rights, the batch is handed to the window through batchRequested
    // and no message is shown.
    select("B-1");
    prompter.shown.clear();
    action("N_Batch")->trigger();
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(requested.count(), 1);
}

TEST_P(NoteMarkCommandsTest, BlankSignerAndDatabaseFailureLeaveTheNote)
{
    // With 1066 at Y, signing back asks for the signer; an empty answer stops the mark quietly.
    Settings(store->main()).set(1066, "Y");
    addNote("D-1");
    select("D-1");
    QSignalSpy changed(commands, &NoteMarkCommands::noteChanged);
    prompter.textAnswers = {QStringLiteral("")};
    action("N_SignBack")->trigger();
    EXPECT_FALSE(flag("D-1", "sh"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(prompter.shown.isEmpty());

    // The engine's own text is shown, with nothing written.
    store->main().exec("DROP TABLE Xsfh");
    // D-1 is still current and unsigned, so void is enabled and reaches the database, whose write
    // fails on the dropped table.
    action("N_Void")->trigger();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].message.caption, QStringLiteral("错误"));
    EXPECT_FALSE(prompter.shown[0].message.text.isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

TEST_P(NoteMarkCommandsTest, AStaleListRowDoesNotOverrideTheStoredMarks)
{
    addNote("S-1");
    select("S-1");
    ASSERT_TRUE(action("N_Void")->isEnabled());
    // Another seat signs the note back meanwhile.
    store->main().exec("UPDATE Xsfh SET sh = -1 WHERE code = 'S-1'");
    // current still holds the unsigned row, so the menu offers void.
    QSignalSpy changed(commands, &NoteMarkCommands::noteChanged);
    // The stored row refuses void because the note is signed, yet noteChanged fires and the menu
    // is rebuilt from the stored row: void is disabled and sign-back shows its undo caption.
    action("N_Void")->trigger();
    EXPECT_FALSE(flag("S-1", "zf"));
    EXPECT_EQ(changed.count(), 1) << "the window re-reads the note";
    EXPECT_FALSE(action("N_Void")->isEnabled());
    EXPECT_EQ(action("N_SignBack")->text(), QStringLiteral("反签"));
}

// GoogleTest runs no TEST_P case of a fixture until the suite is instantiated, and this macro does
// that here.
QM_ON_BOTH_ENGINES(NoteMarkCommandsTest);

} // namespace
