#include "masterdata/MasterRecordStore.h"
#include "security/LoginService.h"
#include "security/Services.h"
#include "store/SettingDefinitions.h"
#include "support/CliRunner.h"
#include "support/FakePrompter.h"
#include "support/TestDatabase.h"

#include <QDirIterator>
#include <functional>
#include <unistd.h>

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
    Result cli(QStringList args, const QByteArray& input = {})
    {
        args.prepend(scratch->dataFolder());
        args.prepend("--data-dir");
        return test::RunCli(QStringLiteral(QUILLMARK_CLI), args, scratch->serverSpec(), input);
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

    // A mode set by hand to no mode numbers as the shipped monthly one and says so in the log.
    r = cli({"settings", "set", "1012", "x"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("系统参数 1012（单据编号顺序号）的值“x”无效"))) << r.err.toStdString();
    db->exec("UPDATE DataBaseInfo SET A_Value = 'x' WHERE ID = 1012");
    r = cli({"next-code", "A"});
    EXPECT_EQ(r.out, "XSD-" + today + "-005\n") << r.err.toStdString();
    EXPECT_EQ(cli({"next-code", "A"}).exitCode, 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM SysLog WHERE A_ActLog LIKE '%1012%'").toInt(), 1);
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

TEST_P(CliStoreTest, ProductAndCustomerListAndShowUnderTheTablesColumnNames)
{
    db->exec("INSERT INTO ItemCode (code, name, spec, unit, parent, tysj, Flags) "
             "VALUES ('CP0002', '螺母', 'M8', '个', '紧固件', 0.5, 0), ('CP0001', '螺栓', 'M8×40', '个', '紧固件', 2.5, -1)");
    db->exec("INSERT INTO Client (code, name, address, Credit, Flags) VALUES ('KH0001', '甲公司', '北京路1号', 5000, -1)");

    Result r = cli({"product", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray products = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(products.size(), 2) << r.out.toStdString();
    EXPECT_EQ(products[0].toObject().value("code").toString(), "CP0001"); // by code, disabled ones too
    EXPECT_EQ(products[1].toObject().value("Flags").toInt(), 0);
    EXPECT_TRUE(products[0].toObject().contains("UnitWeight")); // spelled as the table defines it, on both engines
    EXPECT_TRUE(products[0].toObject().value("PicPath").isNull());

    r = cli({"product", "show", "cp0001"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject product = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(product.value("name").toString(), QStringLiteral("螺栓"));
    EXPECT_EQ(product.value("parent").toString(), QStringLiteral("紧固件"));
    EXPECT_DOUBLE_EQ(product.value("tysj").toDouble(), 2.5);
    EXPECT_EQ(product.value("Flags").toInt(), -1);

    const QJsonObject customer = QJsonDocument::fromJson(cli({"customer", "show", "KH0001"}).out.toUtf8()).object();
    EXPECT_EQ(customer.value("address").toString(), QStringLiteral("北京路1号"));
    EXPECT_DOUBLE_EQ(customer.value("Credit").toDouble(), 5000);
    EXPECT_TRUE(customer.contains("CarNumber"));
    EXPECT_EQ(QJsonDocument::fromJson(cli({"customer", "list"}).out.toUtf8()).array().size(), 1);

    // Unknown codes and verbs are refused by name.
    struct Refusal {
        QStringList args;
        const char* says;
    };
    for (const Refusal& c : {Refusal{{"product", "show", "CP9"}, "产品编号“CP9”不存在"},
                             Refusal{{"customer", "show", "KH9"}, "客户编号“KH9”不存在"},
                             Refusal{{"customer", "show"}, "缺少参数：客户编号"},
                             Refusal{{"product", "delete", "CP0001"}, "未知的 product 命令"}}) {
        r = cli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    db->exec("DELETE FROM Client");
    r = cli({"customer", "list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 0) << r.out.toStdString();
}

TEST_P(CliStoreTest, ARenamedCodeShowsInTheRecordAndInNotesWrittenBefore)
{
    db->exec("INSERT INTO ItemCode (code, name, spec, unit, color, parent, Flags) "
             "VALUES ('CP0001', '螺栓', 'M8', '个', '本色', '紧固件', -1)");
    db->exec("INSERT INTO Xsfh (code, clientname, makedate) VALUES ('XSD-1', '甲公司', ?)", {QDateTime::currentDateTime()});
    db->exec("INSERT INTO Xsfh_Content (mainform, itemcode, itemname, spec, countt) VALUES ('XSD-1', 'CP0001', '螺栓', 'M8', 3)");

    MasterRecordStore products(*db, MasterRecordKind::products());
    MasterRecord renamed = *products.read("CP0001");
    renamed.insert("code", "LS-8");
    renamed.insert("spec", "M8×40");
    products.update("CP0001", renamed);

    Result r = cli({"product", "show", "LS-8"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).object().value("spec").toString(), QStringLiteral("M8×40"));
    EXPECT_EQ(cli({"product", "show", "CP0001"}).exitCode, 1);
    const QJsonObject line =
        QJsonDocument::fromJson(cli({"note", "show", "XSD-1"}).out.toUtf8()).object().value("lines").toArray()[0].toObject();
    EXPECT_EQ(line.value("itemcode").toString(), "LS-8");
    EXPECT_EQ(line.value("spec").toString(), QStringLiteral("M8×40"));
    EXPECT_EQ(line.value("TypeName").toString(), QStringLiteral("紧固件"));

    // A customer the same way, through the controller's store.
    db->exec("INSERT INTO Client (code, name, tel, Flags) VALUES ('KH0001', '甲公司', '123', -1)");
    db->exec("UPDATE Xsfh SET clientcode = 'KH0001'");
    MasterRecordStore customers(*db, MasterRecordKind::customers());
    MasterRecord customer = *customers.read("KH0001");
    customer.insert("code", "JIA");
    customer.insert("tel", "0571-1");
    customers.update("KH0001", customer);
    EXPECT_EQ(QJsonDocument::fromJson(cli({"customer", "show", "jia"}).out.toUtf8()).object().value("tel").toString(),
              "0571-1");
    const QJsonObject note = QJsonDocument::fromJson(cli({"note", "show", "XSD-1"}).out.toUtf8()).object();
    EXPECT_EQ(note.value("clientcode").toString(), "JIA");
    EXPECT_EQ(note.value("tel").toString(), "0571-1");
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

    // A line that cannot be stored as given (an unknown code, no name) refuses the whole note.
    db->exec("UPDATE DataBaseInfo SET A_Value = '0' WHERE ID = 1074");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(R"({"clientcode": "KH0001", "lines": [{"itemcode": "CP0001", "countt": 4},
                                                  {"itemcode": "NOPE", "countt": 5, "price": 7}]})");
    f.close();
    r = cli({"note", "add", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("第 2 行：产品编号“NOPE”不存在"))) << r.err.toStdString();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 1);
}

// Hostile note JSON: each value is stored as it means or the note is refused
// with a message naming the field, the same on both engines, and nothing is
// written.
TEST_P(CliStoreTest, NoteAddRefusesValuesThatMeanSomethingElse)
{
    db->exec("UPDATE DataBaseInfo SET A_Value = '999' WHERE ID = 1074"); // room for a 300 KB name
    const QString longName(100000, QChar(u'名'));
    struct Case {
        QByteArray json;
        QString message;
    } cases[] = {
        {R"([{"clientname": "甲"}])", QStringLiteral("送货单数据应为一个 JSON 对象")},
        {R"("note")", QStringLiteral("送货单数据不是有效的 JSON 对象")},
        {R"({"clientname": "甲",)", QStringLiteral("送货单数据不是有效的 JSON 对象")},
        {R"({"orderdate": "2026-02-28 garbage"})", QStringLiteral("表头 orderdate：“2026-02-28 garbage”不是有效的日期")},
        {R"({"orderdate": "2026-02-28 25:00:00"})", QStringLiteral("表头 orderdate：“2026-02-28 25:00:00”不是有效的日期")},
        {R"({"orderdate": "2026-02-28T99:99"})", QStringLiteral("表头 orderdate：“2026-02-28T99:99”不是有效的日期")},
        {R"({"orderdate": "2026-02-28T10:00+25:00"})", QStringLiteral("表头 orderdate：“2026-02-28T10:00+25:00”不是有效的日期")},
        {R"({"shrq": "28/02/2026"})", QStringLiteral("表头 shrq：“28/02/2026”不是有效的日期")},
        {R"({"clientname": "a\ud800b", "lines": [{"itemname": "钉"}]})",
         QStringLiteral("表头 clientname：文字中含有不成对的代理字符（第 2 个字符）")},
        {R"({"lines": [{"itemname": "钉\udc00"}]})", QStringLiteral("第 1 行 itemname：文字中含有不成对的代理字符")},
        {R"({"clientname": "a\u0000b", "lines": [{"itemname": "钉"}]})",
         QStringLiteral("表头 clientname：文字中含有空字符")},
        {"{\"clientname\": \"" + longName.toUtf8() + "\", \"lines\": [{\"itemname\": \"钉\"}]}",
         QStringLiteral("表头 clientname：文字长度为 100000 个字符，超过了上限 50 个字符")},
        {R"({"lines": [{"itemname": "钉", "bz": ")" + QByteArray(201, 'x') + R"("}]})",
         QStringLiteral("第 1 行 bz：文字长度为 201 个字符，超过了上限 200 个字符")},
        {R"({"bz": 12345678901234567890, "lines": [{"itemname": "钉"}]})",
         QStringLiteral("表头 bz：数字“12345678901234567000”过大，无法原样保存")},
    };
    for (const Case& c : cases) {
        const Result r = cli({"note", "add"}, c.json);
        EXPECT_EQ(r.exitCode, 1) << c.json.left(80).constData();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.left(200).toStdString();
        EXPECT_FALSE(r.err.contains("no error occurred")) << r.err.toStdString();
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh_Content").toInt(), 0);

    // What is taken is stored as it means: the shortest text of a number, an
    // offset converted to local time, 50 characters and a surrogate pair whole;
    // the totals, number and ids given are named as ignored.
    const Result r = cli({"note", "add"}, R"({"clientname": ")" + QString(49, QChar(u'甲')).toUtf8() + R"(😀",
        "bz": 0.1, "orderdate": "2026-02-28T10:00:00Z", "shrq": "2026-02-28", "Total": 99, "sid": 7, "code": "X-1",
        "lines": [{"itemname": "钉", "spec": 12345678901, "countt": 2, "price": 3, "sid": 9}]})");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString code = r.out.trimmed();
    for (const char* ignored : {"表头 Total", "表头 code", "表头 sid", "明细 sid"})
        EXPECT_TRUE(r.err.contains(QStringLiteral("警告：") + QString::fromUtf8(ignored))) << r.err.toStdString();
    const QJsonObject note = QJsonDocument::fromJson(cli({"note", "show", code}).out.toUtf8()).object();
    EXPECT_EQ(note.value("clientname").toString(), QString(49, QChar(u'甲')) + QStringLiteral("😀"));
    EXPECT_EQ(note.value("bz").toString(), "0.1");
    EXPECT_EQ(note.value("orderdate").toString(),
              QDateTime(QDate(2026, 2, 28), QTime(10, 0), Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(note.value("shrq").toString().startsWith("2026-02-28"));
    EXPECT_DOUBLE_EQ(note.value("Total").toDouble(), 6);
    EXPECT_EQ(note.value("lines").toArray().at(0).toObject().value("spec").toString(), "12345678901");
}

// A note far larger than the line limit allows is refused from its size or
// its line count, before it is expanded.
TEST_P(CliStoreTest, NoteAddRefusesAnOversizedNoteBeforeReadingIt)
{
    db->exec("UPDATE DataBaseInfo SET A_Value = '999' WHERE ID = 1074");
    QByteArray line = R"({"itemname": "钉", "countt": 1},)";
    QByteArray many = "{\"lines\": [" + line.repeated(1000) + line.chopped(1) + "]}";
    Result r = cli({"note", "add"}, many);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("已达到最大行数限制"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("1001 行"))) << r.err.toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath("big.json");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"lines\": [");
    while (f.size() <= 8 * 1024 * 1024) // well past 999 lines of any size
        f.write(line.repeated(4096));
    f.write("{}]}");
    f.close();
    r = cli({"note", "add", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("已达到最大行数限制：送货单数据超过"))) << r.err.toStdString();

    // Without a line limit a fixed ceiling of 10 000 lines holds.
    db->exec("UPDATE DataBaseInfo SET A_Value = '0' WHERE ID = 1074");
    many = "{\"lines\": [" + line.repeated(10000) + "{\"itemname\": \"钉\"}]}";
    r = cli({"note", "add"}, many);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("送货单数据有 10001 行，超过了上限 10000 行")))
        << r.err.toStdString();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), 0);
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


// Every file of a folder with its size: what a refused command must leave alone.
QMap<QString, qint64> filesIn(const QString& folder)
{
    QMap<QString, qint64> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files.insert(info.filePath(), info.isDir() ? -1 : info.size());
    }
    return files;
}

const char* const kNoteJson = R"({"clientname": "甲公司", "lines": [{"itemname": "螺栓", "countt": 4, "price": 2.5}]})";

TEST(CliDataFolderTest, OnlyInitCreatesAndMissingOrDamagedDatabasesAreRefusedByName)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> make;
        const char* named; // the path the refusal names, relative to the folder
    };
    const Case cases[] = {
        {"no folder", [](const QString&) {}, ""},
        {"empty folder", [](const QString& f) { QDir().mkpath(f); }, "/SalesDB.db"},
        {"zero-byte file",
         [](const QString& f) {
             QDir().mkpath(f);
             QFile(f + "/SalesDB.db").open(QIODevice::WriteOnly);
         },
         "/SalesDB.db"},
        {"foreign file",
         [](const QString& f) {
             QDir().mkpath(f);
             QFile file(f + "/SalesDB.db");
             file.open(QIODevice::WriteOnly);
             file.write("PK\x03\x04 not a database at all");
         },
         "/SalesDB.db"},
    };
    const QList<QStringList> commands = {{"next-code", "A"}, {"settings", "get", "1012"}, {"settings", "set", "1012", "3"},
                                         {"log"}, {"note", "show", "XSD-1"}, {"note", "add", "-"},
                                         {"developer-word", "design"}, {"print", "XSD-1", "--pdf", dir.filePath("x.pdf")}};
    for (const Case& c : cases) {
        const QString folder = dir.filePath(QString::fromUtf8(c.name));
        c.make(folder);
        const auto before = filesIn(folder);
        for (const QStringList& command : commands) {
            const Result r = test::RunCli(QStringLiteral(QUILLMARK_CLI), QStringList{"--data-dir", folder} + command,
                                          {}, kNoteJson);
            SCOPED_TRACE(std::string(c.name) + ": " + command.join(' ').toStdString());
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(folder + QString::fromUtf8(c.named))) << r.err.toStdString();
            EXPECT_EQ(filesIn(folder), before);
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.pdf")));
    }

    // init refuses to build over a file that was a database; it builds a new folder.
    const QString zero = dir.filePath("zero-byte file");
    EXPECT_EQ(runCli({"--data-dir", zero, "init"}).exitCode, 1);
    EXPECT_EQ(QFileInfo(zero + "/SalesDB.db").size(), 0);
    const QString fresh = dir.filePath("no folder");
    ASSERT_EQ(runCli({"--data-dir", fresh, "init"}).exitCode, 0);
    EXPECT_EQ(runCli({"--data-dir", fresh, "next-code", "c"}).out, QStringLiteral("KH0001\n"));
}

// A database with no tables yet (a new PostgreSQL database, an SQLite file
// some tool left behind) is refused the same way until init fills it.
class CliEmptyDatabaseTest : public test::EngineTest {
protected:
    bool createSchema() const override { return false; }
    Result cli(QStringList args, const QByteArray& input = {})
    {
        return test::RunCli(QStringLiteral(QUILLMARK_CLI), QStringList{"--data-dir", scratch->dataFolder()} + args,
                            scratch->serverSpec(), input);
    }
};

TEST_P(CliEmptyDatabaseTest, RefusedUntilInit)
{
    if (GetParam() == Engine::SQLite)
        db->exec("CREATE TEMP TABLE t (x)"); // the file exists, holding no table of its own
    for (const QStringList& command : {QStringList{"next-code", "A"}, QStringList{"note", "add", "-"}}) {
        const Result r = cli(command, kNoteJson);
        EXPECT_EQ(r.exitCode, 1) << command.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("还没有本程序的数据"))) << r.err.toStdString();
    }
    EXPECT_FALSE(db->tableExists("Xsfh"));
    ASSERT_EQ(cli({"init"}).exitCode, 0);
    EXPECT_TRUE(cli({"note", "add", "-"}, kNoteJson).out.startsWith("XSD-"));
}


// Runs quillmark-cli on a data folder nobody may write. Root writes
// whatever the modes say, so as root the folder is bound read-only in a
// mount namespace of the command's own; as anyone else the modes suffice.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            setModes(false);
            m_ready = true;
            return;
        }
        m_ready = QProcess::execute("unshare", {"-rm", "true"}) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() != 0)
            setModes(true);
    }
    bool ready() const { return m_ready; }

    Result run(const QStringList& args, const QByteArray& input = {}) const
    {
        const QStringList full = QStringList{"--data-dir", m_folder} + args;
        if (::geteuid() != 0)
            return test::RunCli(QStringLiteral(QUILLMARK_CLI), full, {}, input);
        // mount --bind D D; remount it read-only; then the command.
        return test::RunCli("unshare",
                            QStringList{"-rm", "sh", "-c",
                                        "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec "
                                        "\"$@\"",
                                        "sh", m_folder, QStringLiteral(QUILLMARK_CLI)}
                                + full,
                            {}, input);
    }

private:
    void setModes(bool writable)
    {
        QDirIterator it(m_folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList paths{m_folder};
        while (it.hasNext())
            paths << it.next();
        for (const QString& p : paths) {
            QFile::Permissions perms = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
            if (QFileInfo(p).isDir())
                perms |= QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
            if (writable)
                perms |= QFile::WriteOwner | QFile::WriteUser;
            QFile::setPermissions(p, perms);
        }
    }

    QString m_folder;
    bool m_ready = false;
};

TEST(CliReadOnlyTest, ReadingWorksWithoutWalFilesAndWritingNamesTheReadOnlyFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    ASSERT_EQ(runCli({"--data-dir", folder, "init", "--demo"}).exitCode, 0);
    const QString code = runCli({"--data-dir", folder, "next-code", "A"}).out.trimmed();
    QString stored;
    {
        auto db = Database::openSqlite(folder + "/SalesDB.db");
        stored = db->scalar("SELECT code FROM Xsfh ORDER BY code LIMIT 1").toString();
    }
    ASSERT_FALSE(stored.isEmpty());
    const auto before = filesIn(folder);

    ReadOnlyFolder readOnly(folder);
    if (!readOnly.ready())
        GTEST_SKIP() << "running as root without mount namespaces: no way to make a folder read-only for root";

    EXPECT_EQ(readOnly.run({"next-code", "A"}).out.trimmed(), code);
    EXPECT_EQ(readOnly.run({"settings", "get", "1012"}).out, QStringLiteral("2\n"));
    EXPECT_EQ(readOnly.run({"log"}).exitCode, 0);
    EXPECT_TRUE(readOnly.run({"note", "show", stored}).out.contains(stored));
    const QString pdf = dir.filePath("note.pdf");
    const Result printed = readOnly.run({"print", stored, "--pdf", pdf});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    for (const QStringList& write : {QStringList{"settings", "set", "1012", "3"}, QStringList{"note", "add", "-"}}) {
        const Result r = readOnly.run(write, kNoteJson);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("数据库文件“%1/SalesDB.db”是只读的").arg(folder))) << r.err.toStdString();
    }
    EXPECT_EQ(filesIn(folder), before); // no -wal or -shm file either
}

// The settings' mutation test: strange values through `settings set` are
// stored only when they are values of the option, and any value put into
// the table by hand still lets a note save and the operator log in.
TEST_P(CliStoreTest, MutatedSettingsNeverStopASaveOrALogin)
{
    const QStringList mutations = {"abc", "-5", "99999999999", "", QString(10000, QChar(0x5B57)), "NaN", "1e308",
                                   "Y", "-1", "0", "$ZZ", "😀", "'; DROP TABLE Xsfh; --"};
    const QList<int> ids = {1012, 1031, 1032, 1033, 1074, 1147, 1161, 1072, 1075, 1093, 1126, 1027, 1024};
    for (int id : ids) {
        for (const QString& value : mutations) {
            const QString was = db->scalar("SELECT A_Value FROM DataBaseInfo WHERE ID = ?", {id}).toString();
            const Result r = cli({"settings", "set", QString::number(id), value});
            const QString now = db->scalar("SELECT A_Value FROM DataBaseInfo WHERE ID = ?", {id}).toString();
            SCOPED_TRACE(QStringLiteral("%1 = %2").arg(id).arg(value.left(20)).toStdString());
            if (SettingDefinitions::refusal(id, value)) {
                EXPECT_EQ(r.exitCode, 1);
                EXPECT_TRUE(r.err.contains(QString::number(id))) << r.err.toStdString();
                EXPECT_EQ(now, was);
            } else {
                EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
                EXPECT_EQ(now, value);
            }
        }
    }

    auto store = scratch->openStore();
    for (const QString& value : mutations) {
        SCOPED_TRACE(value.left(20).toStdString());
        db->exec("UPDATE DataBaseInfo SET A_Value = ?", {value});
        db->exec("UPDATE DataBaseInfo SET A_Value = '1' WHERE ID = 1031"); // the log is full at every line
        const Result r = cli({"note", "add", "-"}, kNoteJson);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("XSD-"));

        test::FakePrompter prompter;
        Services services(*store, prompter);
        const LoginOutcome login = LoginService(services).logIn({"admin", "", false, false});
        EXPECT_TRUE(login.loggedIn) << login.refusal.text.toStdString();
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Xsfh").toInt(), mutations.size());
}

} // namespace

QM_ON_BOTH_ENGINES(CliStoreTest);
QM_ON_BOTH_ENGINES(CliEmptyDatabaseTest);
