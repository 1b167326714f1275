/*
 * Tests ListTemplateManager against the main database of a WindowTest store. It covers listing the
 * tReportInfo rows, importing a file with the modifier's name and time, keeping the old design
 * when an import fails, exporting with a default extension, and putting back a shipped design.
 * Helpers look a template up by code through ListTemplateStore and write input files into the
 * test's temporary folder.
 */
#include "printing/ListTemplateManager.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/DataStore.h"
#include "store/ShippedRows.h"
#include "support/WindowTest.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace qm;

namespace {

// The smallest report the import takes: one A4 page with no bands.
const QByteArray kTemplate = R"({"format": "quillmark-report", "version": 1, "title": "t",
  "pages": [{"name": "Page1", "paperWidth": 210, "paperHeight": 297, "bands": []}]})";

class ListTemplateManagerTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
    }

    Database& db() { return store->main(); }
    // Reads anew through a fresh ListTemplateStore on each call, so it sees whatever the manager
    // has just written.
    int idOf(const QString& code) { return ListTemplateStore(db()).find(code)->id; }
    QByteArray contentOf(const QString& code) { return ListTemplateStore(db()).find(code)->content; }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, so a failed open is recorded while the path is still returned
        // for the caller to use.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    // A fixed timestamp, so the stored modify date can be compared for equality after the round
    // trip.
    const QDateTime now{QDate(2026, 3, 4), QTime(10, 20, 30)};
};

TEST_P(ListTemplateManagerTest, ListsTheListTemplatesByCodeWithoutCourierBills)
{
    const QString insert = QStringLiteral("INSERT INTO tReportInfo (A_Code, A_Name) VALUES (?, ?)");
    // Code "1" is the courier bill, and the rows with an empty and a null code follow. None of
    // these three may appear in the list, while A001 must.
    db().exec(insert, {QStringLiteral("1"), QStringLiteral("快递单")});
    db().exec(insert, {QStringLiteral(""), QStringLiteral("空编号")});
    db().exec(insert, {QVariant(), QStringLiteral("无编号")});
    db().exec(insert, {QStringLiteral("A001"), QStringLiteral("统计")});

    QStringList codes;
    for (const ListTemplateRow& r : ListTemplateManager(db()).listTemplates())
        codes << r.code;
    QStringList expected = {"A001", "B001", "C001", "D001", "E001", "P001"};
    // Pads to three digits: 1 becomes R001 and 11 becomes R011, so the expected list runs R001 to
    // R011 in code order.
    for (int i = 1; i <= 11; ++i)
        expected << QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
    expected << "S001";
    for (int i = 1; i <= 6; ++i)
        expected << QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(codes, expected);
}

TEST_P(ListTemplateManagerTest, ImportStoresTheFileWithWhoAndWhen)
{
    ListTemplateManager manager(db());
    ASSERT_TRUE(manager.importFile(idOf("C001"), writeFile("new.rmf", kTemplate), "张三", now));
    EXPECT_EQ(contentOf("C001"), kTemplate);
    QSqlQuery q = db().query("SELECT A_ModifyMaker, A_ModifyDate FROM tReportInfo WHERE A_Code = 'C001'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("张三"));
    // Dialect::toDateTime turns the stored column back into a QDateTime, whichever form the engine
    // keeps it in.
    EXPECT_EQ(Dialect::toDateTime(q.value(1)), now);
}

TEST_P(ListTemplateManagerTest, AFailedImportKeepsTheOldDesign)
{
    ListTemplateManager manager(db());
    const QByteArray before = contentOf("P001");
    struct Case {
        const char* what;
        QString file;
    };
    // A file that does not exist, one that is not a template, and an empty one. Each must fail
    // with an error text and leave P001's bytes as they were.
    const Case cases[] = {
        {"missing file", dir.filePath("none.rmf")},
        {"not a template", writeFile("text.rmf", "just some text")},
        {"empty file", writeFile("empty.rmf", {})},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(manager.importFile(idOf("P001"), c.file, "张三", now, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(contentOf("P001"), before) << c.what;
    }
}

TEST_P(ListTemplateManagerTest, ExportWritesTheBytesAndAddsTheExtension)
{
    ListTemplateManager manager(db());
    EXPECT_EQ(ListTemplateManager::proposedFileName("产品列表"), QStringLiteral("产品列表.rmf"));
    // A name without an extension gets ".rmf", and no file with the bare name is created.
    ASSERT_TRUE(manager.exportFile(idOf("P001"), dir.filePath("产品")));
    QFile written(dir.filePath("产品.rmf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), contentOf("P001"));
    EXPECT_FALSE(QFile::exists(dir.filePath("产品")));

    // A name with its own extension is kept as chosen.
    ASSERT_TRUE(manager.exportFile(idOf("P001"), dir.filePath("产品.json")));
    EXPECT_TRUE(QFile::exists(dir.filePath("产品.json")));

    QString error;
    // A folder that does not exist fails the export and fills in the error.
    EXPECT_FALSE(manager.exportFile(idOf("P001"), dir.filePath("no/such/folder/x.rmf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_P(ListTemplateManagerTest, RestorePutsBackTheShippedDesign)
{
    ListTemplateManager manager(db());
    ASSERT_TRUE(manager.importFile(idOf("S001"), writeFile("mine.rmf", kTemplate), "张三", now));
    // The restore also records its own modifier, so the maker changes from the importer to the
    // restorer.
    ASSERT_TRUE(manager.restoreShipped(idOf("S001"), "李四", now));
    EXPECT_EQ(contentOf("S001"), readShippedFile(":/seed/templates/list-S001.json"));
    EXPECT_EQ(db().scalar("SELECT A_ModifyMaker FROM tReportInfo WHERE A_Code = 'S001'").toString(),
              QStringLiteral("李四"));

    // A template of the firm's own has nothing to go back to.
    db().exec("INSERT INTO tReportInfo (A_Code, A_Name, A_Report) VALUES ('A001', '统计', ?)", {kTemplate});
    EXPECT_FALSE(ListTemplateManager::hasShippedDesign("A001"));
    EXPECT_FALSE(manager.restoreShipped(idOf("A001"), "李四", now));
    EXPECT_EQ(contentOf("A001"), kTemplate);
}

QM_ON_BOTH_ENGINES(ListTemplateManagerTest);

} // namespace
