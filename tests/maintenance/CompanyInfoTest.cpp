// The company record and what a company rename does to the print templates.
#include "maintenance/CompanyInfo.h"
#include "store/DbError.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qm;

namespace {

// Fixture helpers that reach a company's template database through DataStore. A test can plant a
// design under one company name and then look for it under another.
class CompanyInfoTest : public test::WindowTest {
protected:
    QString templatePath(const QString& company) const
    {
        // The path comes only from the store's folder and the company name. Asking for the new
        // name's path is therefore enough to find where a rename should have put the templates.
        return DataStore::templateDatabasePath(store->folder(), company);
    }
    // A template the firm designed, in the template database of `company`.
    void designTemplate(const QString& company, const QString& name)
    {
        // In the set-aside test this call is what makes an earlier file of the new name exist
        // before the rename.
        auto templates = DataStore::openTemplateDatabase(templatePath(company));
        templates->exec("INSERT INTO ReportInfo (A_ClassName, A_ReportName, A_ReportContent, A_Default) "
                        "VALUES ('A', ?, ?, '')",
                        {name, QByteArray("{\"design\":\"ours\"}")});
    }
    static int templatesNamed(const QString& path, const QString& name)
    {
        auto templates = DataStore::openTemplateDatabase(path);
        // Counts rows by report name. 1 means the design is there exactly once and 0 means it is
        // absent, which is how the rename tests tell a carried design from a left-behind one.
        return templates->scalar("SELECT COUNT(*) FROM ReportInfo WHERE A_ReportName = ?", {name}).toInt();
    }
};

TEST_P(CompanyInfoTest, TextsAndPicturesGoBackAndForthAndAnEmptyPictureIsNull)
{
    CompanyInfo info(*store);
    CompanyRecord record = info.load();
    EXPECT_EQ(record.name(), QStringLiteral("我的公司"));
    // Each text field gets the first two characters of its label plus a quote and a semicolon, so
    // the stored texts contain characters that would matter in SQL text.
    for (const CompanyField& f : CompanyTextFields())
        record.texts.insert(f.column, f.label.left(2) + QStringLiteral("'; 内容"));
    // The loop also wrote CPName. Setting it back to the loaded name means this save does not
    // rename the company.
    record.texts.insert("CPName", "我的公司");
    // The explicit length keeps the bytes after the embedded zero, which the char* constructor
    // used for the seal would cut off.
    record.logo = QByteArray("\xff\xd8\xff\xe0 logo \0 bytes", 18);
    record.seal = QByteArray("\xff\xd8 seal");
    info.save(record);
    EXPECT_EQ(info.load(), record);

    record.logo.clear();
    info.save(record);
    // A cleared logo must be stored as NULL, not as an empty blob, and the seal must stay
    // unchanged.
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Company WHERE CPLogo IS NULL").toInt(), 1);
    EXPECT_TRUE(info.load().logo.isEmpty());
    EXPECT_EQ(info.load().seal, record.seal);

    // A table without its row gets one.
    store->main().exec("DELETE FROM Company");
    // With the row gone, load gives empty texts instead of failing. The save that follows inserts
    // a row, and the count check shows exactly one.
    EXPECT_TRUE(info.load().texts.isEmpty());
    info.save(record);
    EXPECT_EQ(info.load(), record);
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Company").toInt(), 1);
}

TEST_P(CompanyInfoTest, OnlyTheListedTextColumnsCanBeSetByName)
{
    CompanyInfo info(*store);
    // The lower-case name is accepted and lands in CPTel, so the field lookup ignores case.
    info.setText("cptel", "0571-88886666");
    EXPECT_EQ(info.load().text("CPTel"), QStringLiteral("0571-88886666"));
    // Names outside the list include a picture column, another table's column and text shaped like
    // SQL. None is found, and setText throws for each.
    for (const char* name : {"CPLogo", "A_Code", "CPTel = 'x', CPName", "CPName--"}) {
        EXPECT_FALSE(FindCompanyTextField(name)) << name;
        EXPECT_THROW(info.setText(name, "x"), DbError) << name;
    }
    // A 51-character value is refused, and the next check shows the earlier value survives the
    // failed call.
    EXPECT_THROW(info.setText("CPTel", QString(51, QLatin1Char('9'))), DbError);
    EXPECT_EQ(info.load().text("CPTel"), QStringLiteral("0571-88886666"));
}

// The firm's designed template is what the next start prints with, under
// the new name; the running program's file stays where it was.
TEST_P(CompanyInfoTest, ARenameCarriesTheDesignedTemplatesToTheNextStart)
{
    designTemplate("我的公司", "我们的送货单");
    // The running store keeps its old name and file. Only a store opened again sees the new name,
    // and the new name's template file holds the carried design.
    const CompanySaved saved = CompanyInfo(*store).setText("CPName", "新星贸易");
    EXPECT_TRUE(saved.templatesCarried);
    EXPECT_TRUE(saved.setAside.isEmpty());
    EXPECT_TRUE(QFile::exists(templatePath("我的公司")));
    EXPECT_EQ(store->companyName(), QStringLiteral("我的公司"));

    auto restarted = scratch->openStore();
    EXPECT_EQ(restarted->companyName(), QStringLiteral("新星贸易"));
    EXPECT_EQ(restarted->templateDatabasePath(), templatePath("新星贸易"));
    EXPECT_EQ(templatesNamed(restarted->templateDatabasePath(), "我们的送货单"), 1);

    // Saving again under the same name copies nothing.
    EXPECT_FALSE(CompanyInfo(*restarted).setText("CPTel", "123").templatesCarried);
}

TEST_P(CompanyInfoTest, AnEarlierFileOfTheNewNameIsSetAsideNotOverwritten)
{
    designTemplate("我的公司", "我们的送货单");
    designTemplate("新星贸易", "旧的样式");
    // The file already under the new name is moved to the returned setAside path. The new name's
    // file then holds only the carried design.
    const CompanySaved saved = CompanyInfo(*store).setText("CPName", "新星贸易");
    ASSERT_FALSE(saved.setAside.isEmpty());
    EXPECT_EQ(templatesNamed(saved.setAside, "旧的样式"), 1);
    EXPECT_EQ(templatesNamed(templatePath("新星贸易"), "我们的送货单"), 1);
    EXPECT_EQ(templatesNamed(templatePath("新星贸易"), "旧的样式"), 0);
}

TEST_P(CompanyInfoTest, ANameThatCannotNameAFileIsRefusedAndNothingChanges)
{
    designTemplate("我的公司", "我们的送货单");
    // A slash, a parent-folder name and a backslash each make setText throw. The stored name stays
    // the old one after every attempt.
    for (const char* name : {"新星/贸易", "..", "a\\b"}) {
        try {
            CompanyInfo(*store).setText("CPName", name);
            ADD_FAILURE() << name;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("不能用作打印样式库的文件名"))) << e.message().toStdString();
        }
        EXPECT_EQ(CompanyInfo(*store).load().name(), QStringLiteral("我的公司"));
    }
    // No file or folder containing the new name's characters, or named like the backslash case,
    // may be left in the config folder.
    const QStringList left = QDir(store->folder().configFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.filter(QStringLiteral("贸易")).isEmpty() && !left.contains("a\\b")) << left.join(' ').toStdString();
}

// Without a template database yet there is nothing to carry: the next start
// writes the new name's from the shipped copy.
TEST_P(CompanyInfoTest, WithoutTemplatesARenameOnlyStoresTheName)
{
    // Precondition: no template database exists for the current name, so there is nothing to
    // carry.
    ASSERT_FALSE(QFile::exists(templatePath("我的公司")));
    EXPECT_FALSE(CompanyInfo(*store).setText("CPName", "新星贸易").templatesCarried);
    EXPECT_FALSE(QFile::exists(templatePath("新星贸易")));
}

} // namespace

QM_ON_BOTH_ENGINES(CompanyInfoTest);

// The cases cover a match that differs only in case and a name occurring twice. They also cover an
// old name containing a blank that the caption lacks, and an empty old name; in the last two the
// caption comes back unchanged.
TEST(CompanyCaption, EveryOccurrenceInAnyCaseIsReplacedAndABlankedNameIsLeft)
{
    const struct {
        const char* caption;
        const char* oldName;
        const char* newName;
        const char* expected;
    } cases[] = {
        {"ACME Quillmark v2017", "acme", "新星", "新星 Quillmark v2017"},
        {"我的公司 我的公司", "我的公司", "新星", "新星 新星"},
        // The caption was built without the blanks of the name.
        {"我的公司 Quillmark v2017", "我的 公司", "新星", "我的公司 Quillmark v2017"},
        {"我的公司 Quillmark v2017", "", "新星", "我的公司 Quillmark v2017"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceCompanyInCaption(c.caption, c.oldName, c.newName), QString::fromUtf8(c.expected)) << c.caption;
}
