#include "masterdata/MasterRecordController.h"
#include "support/WindowTest.h"

#include <QSqlQuery>

using namespace qm;

namespace {

class MasterRecordControllerTest : public test::WindowTest {
protected:
    Database& db() { return store->main(); }
    QString text(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toString(); }
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

    void addCustomer(const QString& code, const QString& name)
    {
        db().exec("INSERT INTO Client (code, name, tel) VALUES (?, ?, '111')", {code, name});
    }
    void addProduct(const QString& code, const QString& name)
    {
        db().exec("INSERT INTO ItemCode (code, name, spec) VALUES (?, ?, 'S1')", {code, name});
    }
    void addNote(const QString& note, const QString& customer, const QString& product)
    {
        db().exec("INSERT INTO Xsfh (code, clientcode, clientname, tel) VALUES (?, ?, 'old', '000')", {note, customer});
        db().exec("INSERT INTO Xsfh_Content (mainform, itemcode, itemname) VALUES (?, ?, 'old')", {note, product});
    }
    void addQuotation(const QString& customer, const QString& product)
    {
        db().exec("INSERT INTO tQuotation (fCCode, fCName, fPCode, fPName, fPrice) VALUES (?, 'old', ?, 'old', 1)",
                  {customer, product});
    }
    // Edits the current record into `record` (the stored one with the changes).
    bool editAndSave(MasterRecordController& c, const QString& code, const MasterRecord& changes)
    {
        c.setCurrentCode(code);
        if (!c.edit(nullptr))
            return false;
        MasterRecord record = *c.store().read(code);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            record.insert(it.key(), it.value());
        c.setForm([record] { return record; });
        return c.save(nullptr);
    }
};

TEST_P(MasterRecordControllerTest, RenamingACustomerCarriesItsCodeIntoEveryNoteAndQuotation)
{
    addCustomer("A", "甲");
    addCustomer("Z", "乙");
    addNote("N1", "A", "P");
    addNote("N2", "a", "P"); // codes compare without case
    addNote("N3", "Z", "P");
    addQuotation("A", "P");
    addQuotation("Z", "P");
    MasterRecordController c(*services, MasterRecordKind::customers());
    c.loadOptions();

    ASSERT_TRUE(editAndSave(c, "A", {{"code", "B"}, {"name", "丙"}, {"contactman", "王"}, {"postcode", "顺丰"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh WHERE clientcode = 'B' AND clientname = '丙' AND contactman = '王' "
                    "AND tel = '111' AND postname = '顺丰'"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fCCode = 'B' AND fCName = '丙'"), 1);
    EXPECT_EQ(text("SELECT clientname FROM Xsfh WHERE code = 'N3'"), "old");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Client WHERE code = 'B' AND name = '丙'"), 1);
    EXPECT_EQ(text("SELECT A_ActLog FROM SysLog ORDER BY A_ID DESC LIMIT 1"), "客户资料 客户编码：B 客户名称：丙");
    EXPECT_EQ(text("SELECT A_Act FROM SysLog ORDER BY A_ID DESC LIMIT 1"), "修改");

    // A duplicate code is refused and writes nothing; the window stays editing.
    ASSERT_FALSE(editAndSave(c, "B", {{"code", "Z"}}));
    EXPECT_EQ(prompter.lastText(), "客户编号重复，请重新输入！");
    EXPECT_EQ(c.refusedField(), "code");
    EXPECT_TRUE(c.isEditing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh WHERE clientcode = 'B'"), 2);
    c.discard();
    // Its own unchanged code is no duplicate.
    EXPECT_TRUE(editAndSave(c, "B", {{"memo", "x"}}));
}

TEST_P(MasterRecordControllerTest, RenamingAProductRewritesItsLinesAndQuotationsOrNothing)
{
    addProduct("P", "螺丝");
    addCustomer("A", "甲");
    addNote("N1", "A", "P");
    addNote("N2", "A", "Q");
    addQuotation("A", "P");
    MasterRecordController c(*services, MasterRecordKind::products());
    c.loadOptions();

    ASSERT_TRUE(editAndSave(c, "P", {{"code", "P2"}, {"name", "螺母"}, {"color", "红"}, {"unit", "只"}, {"parent", "五金"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh_Content WHERE itemcode = 'P2' AND itemname = '螺母' AND spec = 'S1' "
                    "AND color = '红' AND unit = '只' AND TypeName = '五金'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh_Content WHERE itemcode = 'Q'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fPCode = 'P2' AND fPName = '螺母' AND fSpec = 'S1' "
                    "AND fColor = '红' AND fUnit = '只' AND fType = '五金'"),
              1);

    // A save that fails half-way (here the log line) leaves the notes, the
    // quotations and the product as they were.
    db().exec("DROP TABLE SysLog");
    EXPECT_ANY_THROW(editAndSave(c, "P2", {{"code", "P3"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh_Content WHERE itemcode = 'P2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fPCode = 'P2'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ItemCode WHERE code = 'P2'"), 1);
}

TEST_P(MasterRecordControllerTest, RequiredFieldsFollowTheFirmsWordsInTheWindowsOrder)
{
    MasterRecordController c(*services, MasterRecordKind::products());
    c.loadOptions();
    db().exec("UPDATE tSysField SET fBit = -1 WHERE fCode IN ('013', '025')");
    db().exec("UPDATE tSysField SET fNameB = '品  名' WHERE fCode = '013'");
    services->words().load(db());
    struct Case {
        MasterRecord record;
        QString message;
        QString field;
    };
    const Case cases[] = {
        {{{"code", "X"}, {"name", " "}}, "品名不能为空！", "name"},
        {{{"code", "X"}, {"name", "n"}}, "颜色不能为空！", "color"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(c.add(nullptr));
        c.setForm([&] { return k.record; });
        prompter.clear();
        EXPECT_FALSE(c.save(nullptr));
        EXPECT_EQ(prompter.lastText(), k.message);
        EXPECT_EQ(prompter.shown.last().message.caption, "系统信息");
        EXPECT_EQ(c.refusedField(), k.field);
        c.discard();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ItemCode"), 0);
}

TEST_P(MasterRecordControllerTest, NewRecordsTakeTheNextNumberAndTheOperatorAsSalesman)
{
    addCustomer("KH0001", "甲");
    db().exec("INSERT INTO Employee (A_Code, A_Name, A_JCSJ, A_Lock, A_LookSell) VALUES ('li', '李四', ?, 0, -1)",
              {QString(32, '1')});
    loginAs("li");
    MasterRecordController c(*services, MasterRecordKind::customers());
    c.loadOptions();
    ASSERT_TRUE(c.options().numbering.autoCode);
    ASSERT_TRUE(c.add(nullptr));
    EXPECT_EQ(c.newRecord().value("code").toString(), "KH0002");
    EXPECT_EQ(c.newRecord().value("ywgd").toString(), "李四");
    EXPECT_TRUE(c.newRecord().value("Flags").toBool());
    EXPECT_FALSE(c.codeEditable());

    // Another seat takes the number shown meanwhile: the new one moves on.
    addCustomer("KH0002", "乙");
    MasterRecord r = c.newRecord();
    r.insert("name", "丙");
    c.setForm([r] { return r; });
    ASSERT_TRUE(c.save(nullptr));
    EXPECT_EQ(c.savedCode(), "KH0003");
    EXPECT_EQ(text("SELECT ywgd FROM Client WHERE code = 'KH0003'"), "李四");
    // No mnemonic code typed: the name's initials; no opening balance typed: 0.
    EXPECT_EQ(text("SELECT spell FROM Client WHERE code = 'KH0003'"), "B");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Client WHERE code = 'KH0003' AND fBeginMoney = 0"), 1);
    EXPECT_EQ(text("SELECT A_ActLog FROM SysLog ORDER BY A_ID DESC LIMIT 1"), "客户资料 客户编码：KH0003 客户名称：丙");

    // He sees only his own customers.
    const BoundStatement list = c.listStatement({"", "", "", ""});
    QSqlQuery q = db().query(list.sql, list.params);
    QStringList codes;
    while (q.next())
        codes << q.value("code").toString();
    EXPECT_EQ(codes, QStringList{"KH0003"});
}

TEST_P(MasterRecordControllerTest, QuickSearchMatchesEachBoxLiterallyAndWithoutCase)
{
    addProduct("AB-1", "红%笔");
    addProduct("ab-2", "蓝笔");
    addProduct("CD-3", "红笔");
    MasterRecordController c(*services, MasterRecordKind::products());
    auto codes = [&](const QStringList& texts) {
        const BoundStatement s = c.listStatement(texts);
        QSqlQuery q = db().query(s.sql, s.params);
        QStringList result;
        while (q.next())
            result << q.value("code").toString();
        return result;
    };
    EXPECT_EQ(codes({"ab", "", "", ""}), (QStringList{"AB-1", "ab-2"}));
    EXPECT_EQ(codes({"", "%", "", ""}), QStringList{"AB-1"});
    EXPECT_EQ(codes({"", "红", "s1", ""}), (QStringList{"AB-1", "CD-3"}));
    EXPECT_EQ(codes({"'", "", "", ""}), QStringList{});
}

TEST_P(MasterRecordControllerTest, ARecordANoteUsesIsNotDeletedAndTheOthersGoWithTheirQuotations)
{
    addCustomer("A", "甲");
    addCustomer("B", "乙");
    addCustomer("C", "丙");
    addNote("N1", "B", "P");
    addQuotation("A", "P");
    addQuotation("B", "P");
    MasterRecordController c(*services, MasterRecordKind::customers());
    c.setCurrentCode("A");
    c.setCurrentName("甲");
    c.setChosen([] { return QList<ListedRecord>{{"A", "甲"}, {"B", "乙"}, {"C", "丙"}}; });
    ASSERT_TRUE(c.remove(nullptr));
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown[0].message.text,
              "您确定将所选择的数据删除？注意：与之关联客户报价的记录也会一并删除，删除后不可恢复！");
    EXPECT_EQ(prompter.shown[1].message.text, "客户编号：B 客户名称：乙，已发生业务单据来往，不能被删除！");
    EXPECT_EQ(prompter.shown[1].message.icon, Prompter::Icon::Warning);
    EXPECT_EQ(prompter.shown[1].message.caption, "提示");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Client"), 1);
    EXPECT_EQ(text("SELECT code FROM Client"), "B");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog WHERE A_Act = '删除'"), 2);

    // One product, used by a line: refused with the product's words.
    addProduct("P", "螺丝");
    MasterRecordController p(*services, MasterRecordKind::products());
    p.setCurrentCode("P");
    p.setCurrentName("螺丝");
    prompter.clear();
    ASSERT_TRUE(p.remove(nullptr));
    EXPECT_EQ(prompter.shown[0].message.text,
              "你确定要删除当前选择记录吗？注意：与之关联客户报价的记录也会一并删除，删除后不可恢复！");
    EXPECT_EQ(prompter.lastText(), "产品编码：P 产品名称：螺丝，已发生业务单据来往，不能被删除！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ItemCode"), 1);
}

TEST_P(MasterRecordControllerTest, PendingQuotationsReachTheDatabaseOnlyOnSave)
{
    addProduct("P", "螺丝");
    addCustomer("A", "甲");
    addCustomer("B", "乙");
    addCustomer("C", "丙");
    addQuotation("Z", "P");
    MasterRecordController c(*services, MasterRecordKind::products());
    c.loadOptions();
    c.setCurrentCode("P");
    c.showQuotations();
    ASSERT_EQ(c.quotations().rowCount(), 1);

    ASSERT_TRUE(c.beginQuotationAdd(nullptr));
    EXPECT_EQ(c.quotations().rowCount(), 0);
    const MasterRecord product = *c.store().read("P");
    QSqlQuery q = db().query("SELECT * FROM Client ORDER BY code");
    while (q.next())
        c.quotations().append(c.quotationWith(product, q.record()));
    c.quotations().setPrice(1, 9.5);
    ASSERT_EQ(c.quotations().rowCount(), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation"), 1);

    prompter.clear();
    EXPECT_TRUE(c.saveQuotations(nullptr)); // the two at 0.00 after the question
    EXPECT_EQ(prompter.lastText(), "“甲”、“丙”的报价为0.00，确定要保存吗？");
    EXPECT_FALSE(c.quotations().isEditing());
    EXPECT_EQ(c.quotations().rowCount(), 3); // not read again
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fPCode = 'P' AND fPName = '螺丝' AND fSpec = 'S1'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation"), 4);
    EXPECT_EQ(db().scalar("SELECT fPrice FROM tQuotation WHERE fCCode = 'B'").toDouble(), 9.5);
    // Saving again writes nothing twice.
    ASSERT_TRUE(c.beginQuotationEdit(nullptr));
    c.quotations().removeRow(0);
    c.quotations().setMemo(0, "批发价");
    EXPECT_TRUE(c.saveQuotations(nullptr));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation"), 3);
    EXPECT_EQ(text("SELECT fMemo FROM tQuotation WHERE fCCode = 'B'"), "批发价");

    // Cancel forgets what was pending.
    ASSERT_TRUE(c.beginQuotationAdd(nullptr));
    c.quotations().append(c.quotationWith(product, q.record()));
    c.cancelQuotations();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation"), 3);
    EXPECT_EQ(c.quotations().rowCount(), 3);

    prompter.clear();
    ASSERT_TRUE(c.removeAllQuotations(nullptr));
    EXPECT_EQ(prompter.shown[0].message.text, "您确定要删除产品编号“P”的所有客户报价吗？");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation"), 0);
}

// A customer has one quotation of a product: picking it twice adds one row,
// and a new quotation of a quoted product replaces the stored one. It starts
// at the list price; 0.00 is stored only when the operator says so.
TEST_P(MasterRecordControllerTest, OneQuotationPerProductStartingAtTheListPrice)
{
    addCustomer("A", "甲");
    db().exec("INSERT INTO ItemCode (code, name, tysj) VALUES ('P', '螺丝', 12.5), ('Q', '螺母', 3)");
    db().exec("INSERT INTO tQuotation (fCCode, fPCode, fPName, fPrice) VALUES ('A', 'Q', '螺母', 1), ('A', 'Q', '螺母', 2)");
    MasterRecordController c(*services, MasterRecordKind::customers());
    c.loadOptions();
    c.setCurrentCode("A");
    const MasterRecord customer = *c.store().read("A");
    const auto product = [&](const char* code) {
        QSqlQuery q = db().query("SELECT * FROM ItemCode WHERE code = ?", {code});
        EXPECT_TRUE(q.next());
        return q.record();
    };

    ASSERT_TRUE(c.beginQuotationAdd(nullptr));
    EXPECT_TRUE(c.quotations().append(c.quotationWith(customer, product("P"))));
    EXPECT_FALSE(c.quotations().append(c.quotationWith(customer, product("P")))); // Enter, then OK
    EXPECT_TRUE(c.quotations().append(c.quotationWith(customer, product("Q"))));
    ASSERT_EQ(c.quotations().rowCount(), 2);
    EXPECT_DOUBLE_EQ(c.quotations().rows().at(0).price, 12.5);
    prompter.clear();
    EXPECT_TRUE(c.saveQuotations(nullptr));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fCCode = 'A' AND fPCode = 'P' AND fPrice = 12.5"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fCCode = 'A' AND fPCode = 'Q'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fCCode = 'A' AND fPCode = 'Q' AND fPrice = 3"), 1);

    // P again at 0.00: No keeps the panel editing and writes nothing; Yes replaces the old price.
    ASSERT_TRUE(c.beginQuotationAdd(nullptr));
    ASSERT_TRUE(c.quotations().append(c.quotationWith(customer, product("P"))));
    c.quotations().setPrice(0, 0);
    prompter.answers = {Prompter::Answer::No};
    EXPECT_FALSE(c.saveQuotations(nullptr));
    EXPECT_EQ(prompter.lastText(), "“螺丝”的报价为0.00，确定要保存吗？");
    EXPECT_TRUE(c.quotations().isEditing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fPCode = 'P' AND fPrice = 12.5"), 1);
    prompter.answers = {Prompter::Answer::Yes};
    EXPECT_TRUE(c.saveQuotations(nullptr));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fCCode = 'A' AND fPCode = 'P'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fCCode = 'A' AND fPCode = 'P' AND fPrice = 0"), 1);
}

// The quotation filter: values bound, never spliced; only the table's columns;
// a value that does not fit its column refused with the list kept.
TEST_P(MasterRecordControllerTest, TheQuotationFilterBindsItsValuesAndRefusesWhatDoesNotFit)
{
    addProduct("P1", "螺丝");
    for (const char* customer : {"A", "B'; DELETE FROM tQuotation; --", "C"})
        addQuotation(QString::fromUtf8(customer), "P1");
    db().exec("UPDATE tQuotation SET fPrice = 5, fQDate = ? WHERE fCCode = 'C'", {QDateTime(QDate(2026, 5, 1), QTime(9, 0))});
    MasterRecordController c(*services, MasterRecordKind::products());
    c.loadOptions();
    c.setCurrentCode("P1");
    c.showQuotations();
    ASSERT_EQ(c.quotations().rowCount(), 3);

    struct Case {
        GridFilter filter;
        int rows;            // -1: refused
        const char* refusal; // part of the message
    };
    const Case cases[] = {
        {{"fCCode", FilterOp::Contains, "'; DELETE"}, 1, ""},
        {{"fprice", FilterOp::Greater, "2"}, 1, ""},
        {{"fQDate", FilterOp::Equal, "2026-05-01"}, 1, ""}, // the whole day
        {{"fQDate", FilterOp::Equal, "五月"}, -1, "五月"},
        {{"fPrice", FilterOp::Less, "便宜"}, -1, "便宜"},
        {{"fID) OR (1=1", FilterOp::IsNotEmpty, ""}, -1, "没有字段"},
        {{"fMemo", FilterOp::IsEmpty, ""}, 3, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.filter.field.toStdString() + " " + k.filter.value.toStdString());
        const int before = c.quotations().rowCount();
        QString error;
        EXPECT_EQ(c.setQuotationFilters({k.filter}, &error), k.rows >= 0);
        EXPECT_EQ(c.quotations().rowCount(), k.rows >= 0 ? k.rows : before);
        EXPECT_TRUE(error.contains(QString::fromUtf8(k.refusal))) << error.toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation"), 3);

    // While quotations are being edited the filter waits.
    ASSERT_TRUE(c.beginQuotationEdit(nullptr));
    QString error;
    EXPECT_FALSE(c.setQuotationFilters({}, &error));
    EXPECT_FALSE(error.isEmpty());
    c.cancelQuotations();
    EXPECT_TRUE(c.setQuotationFilters({}));
    EXPECT_EQ(c.quotations().rowCount(), 3);
}

TEST_P(MasterRecordControllerTest, TypedValuesGrowTheirListsOnceAndSpellsFollowNames)
{
    MasterRecordController c(*services, MasterRecordKind::products());
    EXPECT_TRUE(c.growPickList("unit", "箱子"));
    EXPECT_FALSE(c.growPickList("unit", "箱子"));
    EXPECT_FALSE(c.growPickList("unit", "  "));
    EXPECT_TRUE(c.growPickList("parent", "五金"));
    EXPECT_FALSE(c.growPickList("parent", "五金"));
    EXPECT_FALSE(c.growPickList("name", "x"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Options WHERE A_Type = '单位' AND A_Name = '箱子'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tProductType WHERE A_Name = '五金'"), 1);
    MasterRecordController customers(*services, MasterRecordKind::customers());
    EXPECT_TRUE(customers.growPickList("simple", "月结九十天"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Options WHERE A_Type = '付款方式' AND A_Name = '月结九十天'"), 1);

    EXPECT_EQ(MasterRecordController::spellAfterNameChange("客户", "", " "), "KH");
    EXPECT_EQ(MasterRecordController::spellAfterNameChange("客户", "客", "K"), "KH");
    EXPECT_EQ(MasterRecordController::spellAfterNameChange("客户", "客", "ABC"), "ABC");

    addProduct("P1", "红笔");
    addProduct("P2", "蓝笔");
    addProduct("Q1", "铅笔");
    ASSERT_TRUE(c.refreshAllSpells(nullptr, c.listStatement({"P", "", "", ""})));
    EXPECT_EQ(prompter.lastText(), "更新成功！");
    EXPECT_EQ(prompter.shown[0].message.text, "您确定要更新所有产品的助记码吗？");
    EXPECT_EQ(text("SELECT Spell FROM ItemCode WHERE code = 'P2'"), "LB");
    EXPECT_EQ(text("SELECT Spell FROM ItemCode WHERE code = 'Q1'"), ""); // not listed
}

QM_ON_BOTH_ENGINES(MasterRecordControllerTest);

} // namespace
