#include "support/CliRunner.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace qm;

namespace {

using Result = test::CliResult;

Result runCli(const QStringList& args, const QString& serverSpec = {})
{
    return test::RunCli(QStringLiteral(QUILLMARK_CLI), args, serverSpec);
}

TEST(CliTextTest, CapitalDigitsAndPinyin)
{
    struct Case {
        QStringList args;
        const char* expected;
    };
    const Case cases[] = {
        {{"capital", "0"}, "零元整"},
        {{"capital", "1005.06"}, "壹仟零伍元零陆分"},
        {{"capital", "100000000"}, "壹亿零元整"},
        {{"capital", "-12.34"}, "负壹拾贰元叁角肆分"},
        {{"digits", "305.5"}, "叁零陆"},
        {{"digits", "-7"}, "负柒"},
        {{"pinyin", "上海五金"}, "SHWJ"},
        {{"pinyin", "M8螺丝", "钉"}, "M8LS D"},
    };
    for (const Case& c : cases) {
        const Result r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(c.expected) + "\n") << c.args.join(' ').toStdString();
    }
}

TEST(CliTextTest, RefusalsGoToStandardErrorWithExitCodeOne)
{
    for (const QStringList& args : {QStringList{"capital", "12元"}, QStringList{"capital"}, QStringList{"frobnicate"},
                                    QStringList{"digits", "nan"}}) {
        const Result r = runCli(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.trimmed().isEmpty());
    }
}

class CliStoreTest : public test::EngineTest {
protected:
    Result cli(QStringList args)
    {
        args.prepend(scratch->dataFolder());
        args.prepend("--data-dir");
        return runCli(args, scratch->serverSpec());
    }
};

TEST_P(CliStoreTest, SettingsAndNextCode)
{
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    Result r = cli({"next-code", "A"});
    EXPECT_EQ(r.out, "XSD-" + today + "-0001\n") << r.err.toStdString();
    EXPECT_EQ(cli({"next-code", "c"}).out, QStringLiteral("KH0001\n"));
    EXPECT_EQ(cli({"next-code", "D"}).exitCode, 1);

    EXPECT_EQ(cli({"settings", "set", "1012", "3"}).exitCode, 0);
    EXPECT_EQ(cli({"settings", "get", "1012"}).out, QStringLiteral("3\n"));
    db->exec("UPDATE BillInfo SET A_CodeMax = '001' WHERE A_ClassName = 'A'");
    db->exec("INSERT INTO Xsfh (code, makedate) VALUES (?, ?)", {"XSD-" + today + "-004", QDateTime::currentDateTime()});
    EXPECT_EQ(cli({"next-code", "A"}).out, "XSD-" + today + "-005\n");

    r = cli({"settings", "set", "424242", "x"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("424242"));
    EXPECT_EQ(cli({"settings", "get", "424242"}).out, QStringLiteral("\n"));

    db->exec("UPDATE DataBaseInfo SET A_Value = 'x' WHERE ID = 1012");
    r = cli({"next-code", "A"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
}

TEST_P(CliStoreTest, LogShowsTheLastLines)
{
    for (int i = 1; i <= 3; ++i)
        db->exec("INSERT INTO SysLog (A_Code, A_Name, A_Act, A_ActLog) VALUES ('admin', '系统管理员', '进入', ?)",
                 {QStringLiteral("第%1行").arg(i)});
    const QStringList lines = cli({"log", "--last", "2"}).out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("\t进入\t第2行"));
    EXPECT_TRUE(lines[1].endsWith("\t进入\t第3行"));
    EXPECT_EQ(cli({"log"}).out.count('\n'), 3);
}

TEST_P(CliStoreTest, InitWithDemoDataOnlyOnAnEmptyDatabase)
{
    Result r = cli({"init", "--demo"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GE(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 150);
    EXPECT_GE(db->scalar("SELECT COUNT(*) FROM Client").toInt(), 15);
    EXPECT_TRUE(QFile::exists(scratch->dataFolder() + "/Config/Report.db"));
    const QString company = db->scalar("SELECT CPName FROM Company").toString();
    EXPECT_TRUE(QFile::exists(scratch->dataFolder() + "/Config/" + company + ".db"));

    r = cli({"init", "--notes", "5"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
}

TEST_P(CliStoreTest, NoteShowPrintsEveryColumnAsJson)
{
    db->exec("INSERT INTO Xsfh (code, clientname, makedate, Total, dy) VALUES ('XSD-1', '甲公司', ?, 12.5, -1)",
             {QDateTime(QDate(2026, 12, 13), QTime(9, 30))});
    db->exec("INSERT INTO Xsfh_Content (mainform, itemname, countt) VALUES ('XSD-1', '螺丝', 3), ('XSD-1', '螺母', 4)");
    Result r = cli({"note", "show", "xsd-1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject note = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(note.value("code").toString(), QStringLiteral("XSD-1"));
    EXPECT_EQ(note.value("clientname").toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(note.value("makedate").toString(), QStringLiteral("2026-12-13 09:30:00"));
    EXPECT_EQ(note.value("Total").toDouble(), 12.5);
    EXPECT_EQ(note.value("dy").toInt(), -1);
    EXPECT_TRUE(note.contains("CarNumber")); // spelled as the table defines it, on both engines
    EXPECT_TRUE(note.value("bz").isNull());
    const QJsonArray lines = note.value("lines").toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].toObject().value("itemname").toString(), QStringLiteral("螺母"));
    EXPECT_EQ(lines[1].toObject().value("countt").toDouble(), 4);

    r = cli({"note", "show", "NOPE"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("NOPE"));
}

TEST_P(CliStoreTest, NoteAddWritesAsTheEditorWould)
{
    db->exec("INSERT INTO Client (code, name, address, tel, simple, Flags) VALUES ('KH0001', '甲公司', '北京路1号', '123', '月结', -1)");
    db->exec("INSERT INTO ItemCode (code, name, spec, unit, tysj, cbj, Flags) VALUES ('CP0001', '螺栓', 'M8', '个', 2.5, 1, -1)");
    QTemporaryDir dir;
    const QString file = dir.filePath("note.json");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"clientcode": "KH0001", "bz": "整车", "lines": [
                 {"itemcode": "CP0001", "countt": 4},
                 {"itemcode": "CP0001", "countt": 2, "price": 3, "zk": 50}]})");
    f.close();

    Result r = cli({"note", "add", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString code = r.out.trimmed();
    EXPECT_TRUE(code.startsWith("XSD-"));
    const QJsonObject note = QJsonDocument::fromJson(cli({"note", "show", code}).out.toUtf8()).object();
    EXPECT_EQ(note.value("clientname").toString(), QStringLiteral("甲公司")); // filled from the customer
    EXPECT_EQ(note.value("address").toString(), QStringLiteral("北京路1号"));
    EXPECT_EQ(note.value("bz").toString(), QStringLiteral("整车"));
    const QJsonArray lines = note.value("lines").toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject().value("itemname").toString(), QStringLiteral("螺栓")); // filled from the product
    EXPECT_DOUBLE_EQ(lines[0].toObject().value("money").toDouble(), 10);                  // 4 × 2.5 at the unified price
    EXPECT_DOUBLE_EQ(lines[1].toObject().value("money").toDouble(), 3);                   // 2 × 3 × 50%
    EXPECT_DOUBLE_EQ(note.value("Total").toDouble(), 13);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = ? AND A_ActLog LIKE ?",
                         {QStringLiteral("新增"), "%" + code}).toInt(), 1);

    // A refusal prints the editor's message, and nothing is written.
    db->exec("UPDATE DataBaseInfo SET A_Value = '1' WHERE ID = 1074");
    r = cli({"note", "add", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("已达到最大行数限制")));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 1);

    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("{not json");
    f.close();
    EXPECT_EQ(cli({"note", "add", file}).exitCode, 1);
}

TEST_P(CliStoreTest, PrintRendersANoteWrittenByNoteAdd)
{
    db->exec("INSERT INTO Client (code, name, Flags) VALUES ('KH0001', '甲公司', -1)");
    db->exec("INSERT INTO ItemCode (code, name, unit, tysj, Flags) VALUES ('CP0001', '螺栓', '个', 2.5, -1)");
    QTemporaryDir dir;
    const QString file = dir.filePath("note.json");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"clientcode": "KH0001", "lines": [{"itemcode": "CP0001", "countt": 4}]})");
    f.close();
    const QString code = cli({"note", "add", file}).out.trimmed();
    ASSERT_FALSE(code.isEmpty());

    // No template file yet: the shipped templates are written first.
    const QString pdf = dir.filePath("note.pdf");
    const Result r = cli({"print", code, "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    QString shown = QString::fromUtf8(text.readAllStandardOutput());
    shown.remove(' ');
    EXPECT_TRUE(shown.contains(code)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("壹拾元整"))) << shown.toStdString(); // 4 × 2.50
    EXPECT_EQ(db->scalar("SELECT dy FROM Xsfh WHERE code = ?", {code}).toInt(), 0);
}

} // namespace

QM_ON_BOTH_ENGINES(CliStoreTest);
