#include "printing/DeveloperWords.h"
#include "printing/PrinterCalibration.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "support/CliRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "CupsTestServer.h"
#include "PrintingFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <cmath>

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
        {{"print", code, "--printer", "没有这台"}, QStringLiteral("没有名为“没有这台”的打印机")},
        {{"print", code, "--printer", "Quillmark-File", "--copies", "0"}, QStringLiteral("份数应在 1 到 999 之间")},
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

// Every shipped note template through a printer of the test scheduler: the
// file the queue wrote holds upright pages at the template's form size, the
// third-height form (not listed by that printer) gets the one warning, and a
// stopped printer fails the command with nothing logged or marked.
TEST(CliPrintTest, ShippedTemplatesThroughAPrinter)
{
    CupsTestServer cups;
    QM_NEED_CUPS(cups);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_EQ(runCli({"--data-dir", data, "init", "--demo"}).exitCode, 0);
    QString code;
    QList<QPair<QString, double>> templates; // name, form length
    {
        auto store = DataStore::open(DataFolder::resolve(data));
        code = store->main().scalar(QStringLiteral("SELECT code FROM Xsfh ORDER BY code LIMIT 1")).toString();
        store->main().exec(QStringLiteral("UPDATE DataBaseInfo SET A_Value = 'Y' WHERE ID = 1189"));
        store->main().exec(QStringLiteral("UPDATE Xsfh SET dy = 0, zf = 0 WHERE code = ?"), {code});
        auto t = DataStore::openTemplateDatabase(store->templateDatabasePath());
        QSqlQuery q = t->query(QStringLiteral("SELECT A_ReportName, A_ReportContent FROM ReportInfo WHERE A_ClassName = 'A'"));
        while (q.next()) {
            const QJsonObject page = QJsonDocument::fromJson(q.value(1).toByteArray())["pages"][0].toObject();
            templates.append({q.value(0).toString(), page["paperHeight"].toDouble()});
        }
    }
    ASSERT_GE(templates.size(), 10);
    const auto printedMark = [&] {
        auto store = DataStore::open(DataFolder::resolve(data));
        return store->main().scalar(QStringLiteral("SELECT dy FROM Xsfh WHERE code = ?"), {code}).toInt();
    };
    const auto printLogLines = [&] {
        auto store = DataStore::open(DataFolder::resolve(data));
        return store->main().scalar(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act = '打印'")).toInt();
    };

    const CliResult stopped = runCli({"--data-dir", data, "print", code, "--printer", "Quillmark-Disabled"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("测试：打印机已停用"))) << stopped.err.toStdString();
    EXPECT_EQ(printedMark(), 0);
    EXPECT_EQ(printLogLines(), 0);

    for (const auto& [name, length] : templates) {
        SCOPED_TRACE(name.toStdString());
        QFile::remove(CupsTestServer::output());
        const CliResult r =
            runCli({"--data-dir", data, "print", code, "--printer", "Quillmark-File", "--template", name, "--copies", "2"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("已完成"))) << r.out.toStdString();
        EXPECT_EQ(r.err.contains(QStringLiteral("没有列出")), std::abs(length - 139.7) > 0.01) << r.err.toStdString();
        const QList<QSizeF> pages = CupsTestServer::pageSizes(CupsTestServer::output());
        ASSERT_FALSE(pages.isEmpty());
        for (const QSizeF& page : pages) {
            EXPECT_NEAR(page.width(), 241, 0.1);
            EXPECT_NEAR(page.height(), length, 0.1);
        }
    }
    EXPECT_EQ(printedMark(), -1);
    EXPECT_EQ(printLogLines(), templates.size());
}

TEST(CliPrintTest, CalibrateShowsStoresAndRefuses)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_EQ(runCli({"--data-dir", data, "init"}).exitCode, 0);
    const QString printer = QStringLiteral("办公室/二号 [针式]");
    const auto calibrate = [&](const QStringList& args) {
        return runCli(QStringList{"--data-dir", data, "calibrate", "--printer", printer} + args);
    };
    CliResult r = calibrate({});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("右移(毫米)\t0.0\n下移(毫米)\t0.0\n"));

    r = calibrate({"--left", "3.5", "--top", "-2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("右移(毫米)\t3.5\n下移(毫米)\t-2.0\n"));
    // One axis given: the other keeps its value.
    r = calibrate({"--top", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(calibrate({}).out, QStringLiteral("右移(毫米)\t3.5\n下移(毫米)\t1.0\n"));
    EXPECT_EQ(PrinterCalibration(DataFolder(data)).load(printer), QPointF(3.5, 1.0));

    struct Refusal {
        QStringList args;
        QString message;
    };
    const QList<Refusal> refusals = {
        {{"--printer", printer, "--left", "abc"}, QStringLiteral("“abc”不是有效的毫米数（最多一位小数）")},
        {{"--printer", printer, "--top", "-3.55"}, QStringLiteral("“-3.55”不是有效的毫米数（最多一位小数）")},
        {{"--printer", printer, "--left", "50.1"}, QStringLiteral("右移应在 -50.0 到 50.0 毫米之间。")},
        {{"--printer", printer, "--top", "-60"}, QStringLiteral("下移应在 -50.0 到 50.0 毫米之间。")},
        {{"--printer", printer, "--left"}, QStringLiteral("缺少参数：右移毫米数")},
        {{"--left", "1"}, QStringLiteral("缺少参数：--printer 的打印机")},
        {{"--printer", printer, "--right", "1"}, QStringLiteral("未知的选项：--right")},
    };
    for (const Refusal& refusal : refusals) {
        const CliResult bad = runCli(QStringList{"--data-dir", data, "calibrate"} + refusal.args);
        EXPECT_EQ(bad.exitCode, 1) << refusal.args.join(' ').toStdString();
        EXPECT_TRUE(bad.err.contains(refusal.message)) << bad.err.toStdString();
        EXPECT_TRUE(bad.out.isEmpty()) << bad.out.toStdString();
    }
    EXPECT_EQ(PrinterCalibration(DataFolder(data)).load(printer), QPointF(3.5, 1.0));
    const CliResult noFolder = runCli({"--data-dir", dir.filePath("none"), "calibrate", "--printer", "P", "--left", "1"});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_TRUE(noFolder.err.contains(QStringLiteral("quillmark-cli init"))) << noFolder.err.toStdString();
    EXPECT_FALSE(QDir(dir.filePath("none")).exists());
}

// After "calibrate", a note printed on that printer lands exactly that far
// off on the same upright form; the calibration page says what it used.
TEST(CliPrintTest, CalibrationMovesTheNotePrintedOnThatPrinter)
{
    CupsTestServer cups;
    QM_NEED_CUPS(cups);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_EQ(runCli({"--data-dir", data, "init", "--demo"}).exitCode, 0);
    QString code;
    {
        auto store = DataStore::open(DataFolder::resolve(data));
        code = store->main().scalar(QStringLiteral("SELECT code FROM Xsfh ORDER BY code LIMIT 1")).toString();
        auto templates = DataStore::openTemplateDatabase(store->templateDatabasePath());
        templates->exec(QStringLiteral("UPDATE ReportInfo SET A_Default = ''"));
        templates->exec(QStringLiteral("INSERT INTO ReportInfo (A_ClassName, A_ReportName, A_ReportContent, A_Default) "
                                       "VALUES ('A', '连续纸', ?, '1')"),
                        {NoteTemplateJson().replace("\"paperWidth\": 150, \"paperHeight\": 100",
                                                    "\"paperWidth\": 241, \"paperHeight\": 139.7")});
    }
    const QString number = QStringLiteral("NO:") + code;
    const auto print = [&] {
        QFile::remove(CupsTestServer::output());
        const CliResult r = runCli({"--data-dir", data, "print", code, "--printer", "Quillmark-File"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QSizeF> pages = CupsTestServer::pageSizes(CupsTestServer::output());
        EXPECT_EQ(pages.size(), 1);
        for (const QSizeF& page : pages) {
            EXPECT_NEAR(page.width(), 241, 0.1);
            EXPECT_NEAR(page.height(), 139.7, 0.1);
        }
        return CupsTestServer::wordBox(CupsTestServer::output(), number);
    };
    const QRectF plain = print();
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_EQ(runCli({"--data-dir", data, "calibrate", "--printer", "Quillmark-File", "--left", "3.5", "--top", "-2.0"})
                  .exitCode,
              0);
    const QRectF moved = print();
    EXPECT_NEAR(moved.left() - plain.left(), 3.5, 0.2);
    EXPECT_NEAR(moved.top() - plain.top(), -2.0, 0.2);

    QFile::remove(CupsTestServer::output());
    const CliResult page = runCli({"--data-dir", data, "calibrate", "--printer", "Quillmark-File", "--page"});
    ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();
    EXPECT_TRUE(page.out.contains(QStringLiteral("已完成"))) << page.out.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {CupsTestServer::output(), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("打印机校准页"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("右移 3.5 毫米，下移 -2.0 毫米"))) << printed.toStdString();
    const CliResult missing = runCli({"--data-dir", data, "calibrate", "--printer", "没有这台", "--page"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("没有名为“没有这台”的打印机"))) << missing.err.toStdString();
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
