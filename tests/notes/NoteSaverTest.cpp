#include "notes/NoteDraft.h"
#include "notes/NoteSaver.h"
#include "notes/NoteSettings.h"
#include "store/BillNumbering.h"
#include "store/Settings.h"
#include "support/WindowTest.h"

using namespace qm;

namespace {

class NoteSaverTest : public test::WindowTest {
protected:
    NoteDraft newNote(const QString& client = "甲公司")
    {
        NoteDraft draft(NoteSettings::load(Settings(store->main()), services->settings()));
        draft.setEditing(true);
        draft.storeHeaderField("clientcode", "KH0001");
        draft.storeHeaderField("clientname", client);
        draft.storeHeaderField("username", "系统管理员");
        draft.storeHeaderField("makedate", QDateTime::currentDateTime());
        draft.storeHeaderField("fYHMoney", 0);
        draft.storeHeaderField("fYFMoney", 0);
        return draft;
    }
    void addLine(NoteDraft& draft, const QString& name, double count, double price)
    {
        ASSERT_FALSE(draft.appendLine().has_value());
        draft.storeLineField("itemname", name);
        draft.storeLineField("countt", count);
        draft.storeLineField("price", price);
    }
    NoteSaveOutcome save(NoteDraft& draft, const QString& editing = {}, bool answer = true)
    {
        return NoteSaver(*services).save(draft, editing, "送货开单", [&](const Prompter::Message& m) {
            asked << m.text;
            return answer;
        });
    }
    int count(const char* sql) { return store->main().scalar(QString::fromUtf8(sql)).toInt(); }
    QStringList asked;
};

TEST_P(NoteSaverTest, NewNoteIsNumberedWrittenAndLoggedTogether)
{
    NoteDraft draft = newNote();
    addLine(draft, "螺丝", 10, 2.5);
    addLine(draft, "", 0, 0); // a line without a product name is dropped
    addLine(draft, "螺母", 4, 1);
    const NoteSaveOutcome out = save(draft);
    ASSERT_TRUE(out.saved);
    EXPECT_TRUE(out.code.startsWith("XSD-" + QDate::currentDate().toString("yyyyMMdd") + "-"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh"), 1);
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Xsfh_Content WHERE mainform = ?", {out.code}).toInt(), 2);
    EXPECT_DOUBLE_EQ(store->main().scalar("SELECT Total FROM Xsfh WHERE code = ?", {out.code}).toDouble(), 29);
    EXPECT_EQ(store->main().scalar("SELECT A_ActLog FROM SysLog WHERE A_Act = '新增'").toString(),
              "送货开单 单据编号：" + out.code);
    EXPECT_EQ(draft.lineCount(), 2);
    EXPECT_EQ(draft.header().text("code"), out.code);

    // The draft holds the stored lines: their sids, nothing pending, and a
    // second save changes those rows rather than adding new ones.
    QSqlQuery stored = store->main().query("SELECT sid FROM Xsfh_Content WHERE mainform = ? ORDER BY sid", {out.code});
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(stored.next());
        EXPECT_EQ(draft.lines()[size_t(row)].sid(), stored.value(0).toLongLong());
        EXPECT_EQ(draft.lines()[size_t(row)].text("mainform"), out.code);
    }
    EXPECT_TRUE(draft.pendingLineChanges().inserted.empty());
    draft.moveTo(1);
    draft.storeLineField("countt", 5.0);
    ASSERT_FALSE(draft.postLine().refusal.has_value());
    ASSERT_TRUE(save(draft, out.code).saved);
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Xsfh_Content WHERE mainform = ?", {out.code}).toInt(), 2);
    EXPECT_DOUBLE_EQ(store->main().scalar("SELECT Total FROM Xsfh WHERE code = ?", {out.code}).toDouble(), 30);
}

TEST_P(NoteSaverTest, RefusedLineCostsNoNumberAndNoLogLine)
{
    Settings(store->main()).set(1167, "N"); // the price may not be left empty
    NoteDraft draft = newNote();
    addLine(draft, "螺丝", 1, 0);
    const NoteSaveOutcome out = save(draft);
    EXPECT_FALSE(out.saved);
    ASSERT_TRUE(out.refusal.has_value());
    EXPECT_FALSE(out.refusal->message.text.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog WHERE A_Act = '新增'"), 0);
}

TEST_P(NoteSaverTest, RequiredFieldsByTheirWords)
{
    store->main().exec("UPDATE tSysField SET fBit = -1, fNameB = '客户 地址' WHERE fCode = '006'");
    services->words().load(store->main());
    NoteDraft draft = newNote();
    addLine(draft, "螺丝", 1, 1);
    const NoteSaveOutcome out = save(draft);
    ASSERT_TRUE(out.refusal.has_value());
    EXPECT_EQ(out.refusal->message.text, QStringLiteral("客户地址不能为空！"));
    EXPECT_EQ(out.refusal->message.caption, QStringLiteral("系统信息"));
    EXPECT_EQ(out.refusal->focusField, QStringLiteral("address"));
}

TEST_P(NoteSaverTest, TypedNumbersMustBeNewAndEditingKeepsItsOwn)
{
    store->main().exec("UPDATE BillInfo SET A_AutoCode = 0 WHERE A_ClassName = 'A'");
    NoteDraft first = newNote();
    first.storeHeaderField("code", "SH-1");
    addLine(first, "螺丝", 1, 1);
    ASSERT_TRUE(save(first).saved);

    NoteDraft second = newNote();
    second.storeHeaderField("code", "sh-1");
    addLine(second, "螺丝", 1, 1);
    const NoteSaveOutcome dup = save(second);
    ASSERT_TRUE(dup.refusal.has_value());
    EXPECT_EQ(dup.refusal->message.text, QStringLiteral("单号重复，请重新输入！"));

    // Changing the saved note under its own number is no duplicate.
    first.setEditing(true);
    first.storeHeaderField("bz", "改过");
    const NoteSaveOutcome again = save(first, "SH-1");
    EXPECT_TRUE(again.saved);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh_Content"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog WHERE A_Act = '修改'"), 1);
}

// A note written later on a blank form printed with its number: saved under
// that number, which is then no longer held back; the other forms' numbers are.
TEST_P(NoteSaverTest, NoteUnderAPrintedBlankNumberUsesItsReservation)
{
    const QStringList blanks = ReserveBlankNoteCodes(store->main(), 2, "系统管理员");
    ASSERT_EQ(blanks.size(), 2);
    store->main().exec("UPDATE BillInfo SET A_AutoCode = 0 WHERE A_ClassName = 'A'");
    NoteDraft draft = newNote();
    draft.storeHeaderField("code", blanks.at(1));
    addLine(draft, "螺丝", 1, 1);
    ASSERT_TRUE(save(draft).saved);
    EXPECT_EQ(store->main().scalar("SELECT code FROM ReservedCode").toString(), blanks.at(0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ReservedCode"), 1);
}

TEST_P(NoteSaverTest, CreditLimitAsksAndNoStops)
{
    Settings(store->main()).set(1046, "Y");
    store->main().exec("INSERT INTO Client (code, name, Credit, fBeginMoney, Flags) VALUES ('KH0001', '甲公司', 100, 20, -1)");
    store->main().exec("INSERT INTO Xsfh (code, clientcode, clientname, fWSMoney, sk, zf) VALUES ('OLD-1', 'KH0001', '甲公司', 50, 0, 0)");
    store->main().exec("INSERT INTO Xsfh (code, clientcode, clientname, fWSMoney, sk, zf) VALUES ('OLD-2', 'KH0001', '甲公司', 999, 0, -1)");

    NoteDraft draft = newNote();
    addLine(draft, "螺丝", 10, 4); // 40: 20 + 50 + 40 = 110 > 100
    draft.postLine();
    const DebtFigures debt = UpdateDebtVariables(store->main(), draft);
    EXPECT_DOUBLE_EQ(debt.previousDebt, 70);
    EXPECT_DOUBLE_EQ(debt.accumulatedDebt, 110);
    EXPECT_TRUE(debt.exceedsLimit());

    const NoteSaveOutcome refused = save(draft, {}, false);
    EXPECT_FALSE(refused.saved);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("该客户未收款金额已超出设定的信用额度，是否继续开单保存？\r\n\r\n上次结欠：70"));
    EXPECT_TRUE(asked[0].contains("超出额度：10"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh"), 2);

    EXPECT_TRUE(save(draft, {}, true).saved);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh"), 3);
}

// An opening balance left empty (NULL, as older records hold it) is 0: the
// debts of the customer's notes still show, for one note and for a batch.
TEST_P(NoteSaverTest, AnEmptyOpeningBalanceCountsAsZero)
{
    Database& db = store->main();
    db.exec("INSERT INTO Client (code, name, Credit, fBeginMoney, Flags) VALUES ('KH0001', '甲公司', 1000, NULL, -1)");
    db.exec("INSERT INTO Xsfh (code, clientcode, clientname, fYSMoney, fYFMoney, fWSMoney, sk, zf) "
            "VALUES ('OLD-1', 'KH0001', '甲公司', 50, 0, 50, 0, 0)");
    db.exec("INSERT INTO Xsfh (code, clientcode, clientname, fYSMoney, fYFMoney, fWSMoney, sk, zf) "
            "VALUES ('OLD-2', 'KH0001', '甲公司', 30, 10, 20, 0, 0)");

    NoteDraft draft = newNote();
    addLine(draft, "螺丝", 10, 4);
    draft.postLine();
    const DebtFigures one = UpdateDebtVariables(db, draft);
    EXPECT_TRUE(one.limited);
    EXPECT_DOUBLE_EQ(one.previousDebt, 70);
    EXPECT_DOUBLE_EQ(one.accumulatedDebt, 110);

    const QHash<QString, DebtFigures> batch = StoredNoteDebts(db, {"OLD-1", "OLD-2"});
    ASSERT_EQ(batch.size(), 2);
    EXPECT_DOUBLE_EQ(batch["OLD-1"].previousDebt, 0);
    EXPECT_DOUBLE_EQ(batch["OLD-1"].accumulatedDebt, 50);
    EXPECT_DOUBLE_EQ(batch["OLD-2"].previousDebt, 50);
    EXPECT_DOUBLE_EQ(batch["OLD-2"].accumulatedDebt, 70);
}

// A refused save changes nothing in the editor: the unnamed lines are still
// there for the operator, whichever check refused.
TEST_P(NoteSaverTest, RefusedSavesKeepTheLines)
{
    store->main().exec("UPDATE BillInfo SET A_AutoCode = 0 WHERE A_ClassName = 'A'");
    NoteDraft first = newNote();
    first.storeHeaderField("code", "SH-1");
    addLine(first, "螺丝", 1, 1);
    ASSERT_TRUE(save(first).saved);

    Settings(store->main()).set(1046, "Y");
    store->main().exec("INSERT INTO Client (code, name, Credit, Flags) VALUES ('KH0001', '甲公司', 10, -1)");
    NoteDraft draft = newNote();
    addLine(draft, "螺丝", 1, 1);
    addLine(draft, "", 2, 3); // no name yet
    draft.postLine();
    draft.storeHeaderField("code", "SH-1");
    EXPECT_FALSE(save(draft).saved); // the number
    EXPECT_EQ(draft.lineCount(), 2);
    draft.storeHeaderField("code", "SH-2");
    addLine(draft, "螺母", 20, 1); // 21 > 10 once the unnamed line is gone
    draft.postLine();
    EXPECT_FALSE(save(draft, {}, false).saved); // the credit limit
    EXPECT_EQ(draft.lineCount(), 3);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("本单货款：21")) << asked[0].toStdString();
}

// The credit question is asked with no transaction open, so other seats can
// save while the operator reads it; what changed meanwhile is checked again.
TEST_P(NoteSaverTest, CreditQuestionHoldsNoLockAndSeesLaterDebt)
{
    Settings(store->main()).set(1046, "Y");
    store->main().exec("INSERT INTO Client (code, name, Credit, Flags) VALUES ('KH0001', '甲公司', 100, -1)");
    NoteDraft draft = newNote();
    addLine(draft, "螺丝", 110, 1);
    draft.postLine();
    int depth = -1;
    int questions = 0;
    const NoteSaveOutcome out = NoteSaver(*services).save(draft, {}, "送货开单", [&](const Prompter::Message&) {
        depth = store->main().transactionDepth();
        // Another seat saves a note for the same customer meanwhile.
        if (++questions == 1)
            store->main().exec("INSERT INTO Xsfh (code, clientcode, clientname, fWSMoney, sk, zf) "
                               "VALUES ('OTHER-1', 'KH0001', '甲公司', 50, 0, 0)");
        return true;
    });
    EXPECT_TRUE(out.saved);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(questions, 2); // asked again about the higher debt
}

} // namespace

QM_ON_BOTH_ENGINES(NoteSaverTest);
