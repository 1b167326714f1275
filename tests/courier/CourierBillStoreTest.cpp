// The courier bills among the list templates: which rows they are, the
// default kept to one, new and imported bills, and the bills a database
// starts with.
#include "courier/CourierBillStore.h"
#include "printing/ListTemplateManager.h"
#include "report/ReportEngine.h"
#include "store/Database.h"
#include "store/ShippedRows.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

const QByteArray kTemplate = R"({"format": "quillmark-report", "version": 1, "title": "t",
  "pages": [{"name": "Page1", "paperWidth": 230, "paperHeight": 127, "bands": []}]})";

class CourierBillStoreTest : public EngineTest {
protected:
    // Only the bills of the test: the shipped ones go.
    void clearBills() { db->exec("DELETE FROM tReportInfo WHERE A_Code = '' OR A_Code IS NULL OR A_Code = '1'"); }
    int addRow(const QVariant& code, const QString& name)
    {
        db->exec("INSERT INTO tReportInfo (A_Code, A_Name, A_Report) VALUES (?, ?, ?)", {code, name, kTemplate});
        return db->scalar("SELECT MAX(A_ID) FROM tReportInfo").toInt();
    }
    QStringList names(const QList<ListTemplateRow>& rows)
    {
        QStringList list;
        for (const ListTemplateRow& r : rows)
            list << r.name;
        return list;
    }
    QVariant codeOf(int id) { return db->scalar("SELECT A_Code FROM tReportInfo WHERE A_ID = ?", {id}); }
};

TEST_P(CourierBillStoreTest, ListsOnlyCourierBillsByNameAndStartsOnTheDefault)
{
    clearBills();
    addRow(QVariant(QMetaType(QMetaType::QString)), QStringLiteral("c-新的"));
    addRow(QStringLiteral(""), QStringLiteral("a-顺丰"));
    addRow(QStringLiteral("1"), QStringLiteral("b-邮政"));
    CourierBillStore store(*db);
    const QList<ListTemplateRow> rows = store.rows();
    // NULL, empty and "1" codes; none of the six list templates.
    EXPECT_EQ(names(rows), QStringList({"a-顺丰", "b-邮政", "c-新的"}));
    EXPECT_EQ(CourierBillStore::defaultIndex(rows), 1);
    EXPECT_EQ(CourierBillStore::defaultIndex({}), 0);
    // And the list-template side never shows a courier bill.
    for (const ListTemplateRow& r : ListTemplateManager(*db).listTemplates())
        EXPECT_FALSE(names(rows).contains(r.name)) << r.name.toStdString();
    // A list template is not a courier bill, even by its id.
    const int listId = db->scalar("SELECT A_ID FROM tReportInfo WHERE A_Code = 'C001'").toInt();
    EXPECT_FALSE(store.row(listId));
    store.remove(listId);
    EXPECT_TRUE(db->scalar("SELECT 1 FROM tReportInfo WHERE A_Code = 'C001'").isValid());
}

TEST_P(CourierBillStoreTest, ClosingKeepsExactlyOneDefault)
{
    clearBills();
    const int lists = db->scalar("SELECT COUNT(*) FROM tReportInfo").toInt();
    const int a = addRow(QStringLiteral("1"), QStringLiteral("甲"));
    const int b = addRow(QVariant(QMetaType(QMetaType::QString)), QStringLiteral("乙"));
    const int c = addRow(QStringLiteral("1"), QStringLiteral("丙")); // two defaults, written from outside
    CourierBillStore store(*db);
    store.keepDefault(b);
    EXPECT_EQ(codeOf(a).toString(), QString());
    EXPECT_FALSE(codeOf(a).isNull());
    EXPECT_EQ(codeOf(b).toString(), QStringLiteral("1"));
    EXPECT_EQ(codeOf(c).toString(), QString());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM tReportInfo WHERE A_Code = '1'").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM tReportInfo WHERE A_Code IS NULL").toInt(), 0);
    // The next opening starts on it; the list templates keep their codes.
    EXPECT_EQ(store.rows().at(CourierBillStore::defaultIndex(store.rows())).id, b);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM tReportInfo WHERE A_Code NOT IN ('', '1')").toInt(), lists);
}

TEST_P(CourierBillStoreTest, NewAndImportedBills)
{
    clearBills();
    CourierBillStore store(*db);
    const int id = store.add(QStringLiteral("圆通"));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(codeOf(id).isNull());
    ASSERT_TRUE(store.row(id));
    EXPECT_TRUE(store.row(id)->content.isEmpty());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("中通快递.rmf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kTemplate);
    f.close();
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 30));
    const int imported = store.importFile(file, QStringLiteral("王五"), now);
    ASSERT_GT(imported, 0);
    const std::optional<ListTemplateRow> row = store.row(imported);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, QStringLiteral("中通快递"));
    EXPECT_EQ(row->content, kTemplate);
    EXPECT_EQ(db->scalar("SELECT A_ModifyMaker FROM tReportInfo WHERE A_ID = ?", {imported}).toString(),
              QStringLiteral("王五"));

    // A file that is not a template adds nothing.
    QFile bad(dir.filePath(QStringLiteral("bad.rmf")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a template");
    bad.close();
    QString error;
    EXPECT_EQ(store.importFile(bad.fileName(), QStringLiteral("王五"), now, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store.rows().size(), 2);

    EXPECT_EQ(CourierBillStore::importFileName(QStringLiteral("/x/顺丰")), QStringLiteral("/x/顺丰.rmf"));
    EXPECT_EQ(CourierBillStore::importFileName(QStringLiteral("/x/顺丰.json")), QStringLiteral("/x/顺丰.json"));

    // A remark longer than the column is cut to what it holds.
    store.setMemo(imported, QString(60, QChar(u'备')));
    EXPECT_EQ(store.row(imported)->memo, QString(50, QChar(u'备')));
    store.remove(imported);
    EXPECT_FALSE(store.row(imported));
}

TEST_P(CourierBillStoreTest, ANewDatabaseStartsWithTwoPrintableBillsAndGetsThemOnce)
{
    CourierBillStore store(*db);
    const QList<ListTemplateRow> rows = store.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM tReportInfo WHERE A_Code = '1'").toInt(), 1);
    for (const ListTemplateRow& row : rows) {
        report::ReportEngine engine;
        QString error;
        EXPECT_TRUE(engine.loadTemplate(row.content, &error)) << row.name.toStdString() << error.toStdString();
    }
    // Again (an older database that already had them): nothing doubles, and
    // a default of the operator's stays the only one.
    const int mine = addRow(QStringLiteral(""), QStringLiteral("自己的"));
    store.keepDefault(mine);
    shipCourierTemplates(*db, QDateTime::currentDateTime());
    EXPECT_EQ(store.rows().size(), 3);
    EXPECT_EQ(codeOf(mine).toString(), QStringLiteral("1"));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM tReportInfo WHERE A_Code = '1'").toInt(), 1);
}

QM_ON_BOTH_ENGINES(CourierBillStoreTest);

} // namespace

} // namespace qm::test
