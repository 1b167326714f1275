#include "printing/DeveloperWords.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "support/CliRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PrintingFixture.h"

namespace qm::test {

namespace {

CliResult runCli(const QStringList& args, const QByteArray& input = {})
{
    return RunCli(QStringLiteral(QUILLMARK_CLI), args, QString(), input);
}

TEST(CliPrintTest, DemoNoteToPdfThroughTheDefaultTemplate)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_EQ(runCli({"--data-dir", data, "init", "--demo"}).exitCode, 0);

    QString code;
    QString templatePath;
    {
        auto store = DataStore::open(DataFolder::resolve(data));
        Database& db = store->main();
        code = db.scalar(QStringLiteral("SELECT a.code FROM Xsfh a WHERE EXISTS (SELECT 1 FROM Xsfh_Content b "
                                        "WHERE b.mainform = a.code) ORDER BY a.code LIMIT 1"))
                   .toString();
        templatePath = store->templateDatabasePath();
        auto templates = DataStore::openTemplateDatabase(templatePath);
        templates->exec(QStringLiteral("UPDATE ReportInfo SET A_Default = ''"));
        templates->exec(QStringLiteral("INSERT INTO ReportInfo (A_ClassName, A_ReportName, A_ReportContent, A_Default) "
                                       "VALUES ('A', '测试格式', ?, '1'), ('A', '另一格式', ?, '')"),
                        {NoteTemplateJson(), NoteTemplateJson(QStringLiteral("另一个标题"))});
    }
    ASSERT_FALSE(code.isEmpty());

    const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
    const CliResult r = runCli({"--data-dir", data, "print", code, "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(shown.contains(QStringLiteral("NO:") + code)) << shown.toStdString();

    const QString named = dir.filePath(QStringLiteral("named.pdf"));
    ASSERT_EQ(runCli({"--data-dir", data, "print", code, "--pdf", named, "--template", "另一格式"}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(named));

    // Rendering to a file is no print: no log line, no printed mark.
    {
        auto store = DataStore::open(DataFolder::resolve(data));
        EXPECT_EQ(store->main().scalar(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act = '打印'")).toInt(), 0);
    }

    struct Refusal {
        QStringList args;
        QString message;
    };
    const QList<Refusal> refusals = {
        {{"print", "XS-NONE", "--pdf", pdf}, QStringLiteral("单据编号“XS-NONE”不存在")},
        {{"print", code, "--pdf", pdf, "--template", "没有"}, QStringLiteral("打印样式“没有”不存在")},
        {{"print", code}, QStringLiteral("缺少参数：--pdf 的文件")},
    };
    for (const Refusal& refusal : refusals) {
        const CliResult bad = runCli(QStringList{"--data-dir", data} + refusal.args);
        EXPECT_EQ(bad.exitCode, 1) << refusal.args.join(' ').toStdString();
        EXPECT_TRUE(bad.err.contains(refusal.message)) << bad.err.toStdString() << refusal.args.join(' ').toStdString();
    }
    {
        auto templates = DataStore::openTemplateDatabase(templatePath);
        templates->exec(QStringLiteral("UPDATE ReportInfo SET A_Default = ''"));
    }
    const CliResult noDefault = runCli({"--data-dir", data, "print", code, "--pdf", pdf});
    EXPECT_EQ(noDefault.exitCode, 1);
    EXPECT_TRUE(noDefault.err.contains(QStringLiteral("该模块没有设置打印样式，请设置样式后在执行打印操作！")));
}

TEST(CliPrintTest, DeveloperWordsAreStoredAsHashes)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_EQ(runCli({"--data-dir", data, "init"}).exitCode, 0);
    ASSERT_EQ(runCli({"--data-dir", data, "developer-word", "delete"}, "模板-删除7\n").exitCode, 0);
    EXPECT_EQ(runCli({"--data-dir", data, "developer-word", "remove"}, "x\n").exitCode, 1);
    {
        auto store = DataStore::open(DataFolder::resolve(data));
        const QString stored = store->main().scalar(QStringLiteral("SELECT A_Value FROM DataBaseInfo WHERE ID = 9004")).toString();
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_FALSE(stored.contains(QStringLiteral("模板-删除7")));
        EXPECT_EQ(MatchDeveloperWord(store->main(), QStringLiteral("模板-删除7")), DeveloperWord::Delete);
        EXPECT_FALSE(MatchDeveloperWord(store->main(), QStringLiteral("模板-删除")));
        EXPECT_FALSE(MatchDeveloperWord(store->main(), QString()));
    }
    // An empty line clears the word again.
    ASSERT_EQ(runCli({"--data-dir", data, "developer-word", "delete"}, "\n").exitCode, 0);
    auto store = DataStore::open(DataFolder::resolve(data));
    EXPECT_FALSE(MatchDeveloperWord(store->main(), QStringLiteral("模板-删除7")));
}

} // namespace

} // namespace qm::test
