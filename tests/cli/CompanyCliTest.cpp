// quillmark-cli compact and company, on both engines.
#include "maintenance/SeatLock.h"
#include "support/CliRunner.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace qm;

namespace {

class CompanyCliTest : public test::EngineTest {
protected:
    test::CliResult cli(QStringList args, const QByteArray& input = {})
    {
        args.prepend(scratch->dataFolder());
        args.prepend("--data-dir");
        return test::RunCli(QStringLiteral(QUILLMARK_CLI), args, scratch->serverSpec(), input);
    }
    QJsonObject show()
    {
        const test::CliResult r = cli({"company", "show"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }
};

TEST_P(CompanyCliTest, CompactSaysSoAndIsRefusedWhileAnotherProgramUsesTheData)
{
    db.reset(); // on PostgreSQL this test's own session counts as another seat
    test::CliResult r = cli({"compact"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("压缩数据库成功！\n"));

    const SeatLock running(DataFolder(scratch->dataFolder()));
    ASSERT_TRUE(running.isHeld());
    r = cli({"compact"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("正在被其他"))) << r.err.toStdString();
}

TEST_P(CompanyCliTest, ShowGivesEveryColumnAndSetChangesOnlyKnownTextColumns)
{
    QJsonObject company = show();
    EXPECT_EQ(company.value("CPName").toString(), QStringLiteral("我的公司"));
    EXPECT_EQ(company.size(), 14); // the texts; no picture yet
    EXPECT_FALSE(company.contains("CPLogo"));

    test::CliResult r = cli({"company", "set", "CPTel", "0571-88886666"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({"company", "set", "qqnumber", "10001"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    db->exec("UPDATE Company SET CPSeal = ?", {QByteArray(1234, 'x')});
    company = show();
    EXPECT_EQ(company.value("CPTel").toString(), QStringLiteral("0571-88886666"));
    EXPECT_EQ(company.value("QQNumber").toString(), QStringLiteral("10001"));
    EXPECT_EQ(company.value("CPSeal").toInt(), 1234);
    EXPECT_FALSE(company.contains("CPLogo"));

    // Only the listed columns, never a piece of SQL.
    for (const char* field : {"CPLogo", "CPTel = 'x', CPName", "Nonsense"}) {
        r = cli({"company", "set", field, "x"});
        EXPECT_EQ(r.exitCode, 1) << field;
        EXPECT_TRUE(r.err.contains(QStringLiteral("公司信息中没有“%1”这一项").arg(QString::fromUtf8(field))))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("CPName")) << r.err.toStdString();
    }
    r = cli({"company", "set", "CPTel", QString(51, QLatin1Char('9'))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(show().value("CPTel").toString(), QStringLiteral("0571-88886666"));
    EXPECT_EQ(cli({"company", "set", "CPTel"}).exitCode, 1);
    EXPECT_EQ(cli({"company", "frobnicate"}).exitCode, 1);
}

// A template the firm designed under its old name prints after the rename.
TEST_P(CompanyCliTest, RenameKeepsTheDesignedTemplate)
{
    const DataFolder folder(scratch->dataFolder());
    {
        auto templates = DataStore::openTemplateDatabase(DataStore::templateDatabasePath(folder, "我的公司"));
        templates->exec("INSERT INTO ReportInfo (A_ClassName, A_ReportName, A_ReportContent, A_ModifyMaker, A_Default) "
                        "SELECT A_ClassName, '我们的送货单', A_ReportContent, '张三', '' FROM ReportInfo "
                        "WHERE A_ClassName = 'A' AND A_Default = '1'");
    }
    const test::CliResult added = cli({"note", "add"}, R"({"clientname":"甲公司","lines":[{"itemname":"螺丝","countt":2,"price":3}]})");
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();

    test::CliResult r = cli({"company", "set", "CPName", "新星贸易"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(show().value("CPName").toString(), QStringLiteral("新星贸易"));
    auto restarted = scratch->openStore();
    EXPECT_EQ(restarted->companyName(), QStringLiteral("新星贸易"));
    {
        auto templates = DataStore::openTemplateDatabase(restarted->templateDatabasePath());
        EXPECT_EQ(templates->scalar("SELECT A_ModifyMaker FROM ReportInfo WHERE A_ReportName = '我们的送货单'").toString(),
                  QStringLiteral("张三"));
    }
    QTemporaryDir out;
    const QString pdf = QDir(out.path()).filePath("note.pdf");
    r = cli({"print", added.out.trimmed(), "--pdf", pdf, "--template", "我们的送货单"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GT(QFile(pdf).size(), 0);

    // A name that cannot name the template file is refused, the name kept.
    r = cli({"company", "set", "CPName", "新星/贸易"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("不能用作打印样式库的文件名"))) << r.err.toStdString();
    EXPECT_EQ(show().value("CPName").toString(), QStringLiteral("新星贸易"));
}

} // namespace

QM_ON_BOTH_ENGINES(CompanyCliTest);
