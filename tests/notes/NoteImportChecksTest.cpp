// A note given as JSON is stored exactly as given or refused with a message
// naming the field and the line; nothing is ever coerced and nothing is
// written for a refused note.
#include "notes/NoteImport.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/Dialect.h"
#include "support/WindowTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

class NoteImportChecksTest : public WindowTest {
protected:
    NoteImportResult add(const QByteArray& json)
    {
        return AddNoteFromJson(*services, QJsonDocument::fromJson(json).object());
    }
    int notes() { return store->main().scalar("SELECT COUNT(*) FROM Xsfh").toInt(); }
};

TEST_P(NoteImportChecksTest, WrongTypesAreRefusedByFieldAndLine)
{
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"lines": [{"itemname": "螺丝", "countt": "abc"}]})", "第 1 行 countt：“abc”不是数字"},
        {R"({"lines": [{"itemname": "螺丝", "countt": 1}, {"itemname": "钉", "price": "12元"}]})",
         "第 2 行 price：“12元”不是数字"},
        {R"({"lines": [{"itemname": "螺丝", "countt": true}]})", "第 1 行 countt：“true”不是数字"},
        {R"({"lines": [{"itemname": "螺丝", "countt": "NaN"}]})", "第 1 行 countt：“NaN”不是数字"},
        {R"({"lines": [{"itemname": "螺丝", "countt": "inf"}]})", "第 1 行 countt：“inf”不是数字"},
        {R"({"lines": [{"itemname": "螺丝", "countt": 10, "price": 1e308}]})", "第 1 行 money：计算结果超出范围"},
        {R"({"lines": "abc"})", "lines：应为明细行的数组，而不是“abc”"},
        {R"({"lines": [5]})", "第 1 行：应为明细行对象，而不是“5”"},
        {R"({"orderdate": "2026-13-45"})", "表头 orderdate：“2026-13-45”不是有效的日期（应为 yyyy-MM-dd 或 yyyy-MM-dd HH:mm:ss）"},
        {R"({"dy": "yes"})", "表头 dy：“yes”不是是否标记（应为 true、false、-1 或 0）"},
        {R"({"dy": 2})", "表头 dy：“2”不是是否标记（应为 true、false、-1 或 0）"},
        {R"({"clientname": true})", "表头 clientname：应为文字，而不是“true”"},
        {R"({"bz": {"a": 1}})", "表头 bz：应为文字，而不是“{\"a\":1}”"},
        {R"({"fYFMoney": "1,000"})", "表头 fYFMoney：“1,000”不是数字"},
        {R"({"orderdate": "2026-02-28 24:00"})", "表头 orderdate：“2026-02-28 24:00”不是有效的日期（应为 yyyy-MM-dd 或 yyyy-MM-dd HH:mm:ss）"},
        {R"({"orderdate": "2026-02-28T10:00:00+08"})", "表头 orderdate：“2026-02-28T10:00:00+08”不是有效的日期（应为 yyyy-MM-dd 或 yyyy-MM-dd HH:mm:ss）"},
        {R"({"orderdate": 20260228})", "表头 orderdate：“20260228”不是有效的日期（应为 yyyy-MM-dd 或 yyyy-MM-dd HH:mm:ss）"},
        {R"({"lines": [{"itemname": "螺丝", "spec": 1e300}]})", "第 1 行 spec：数字“1e+300”过大，无法原样保存，请加引号写成文字"},
        {R"({"lines": [{"itemname": "螺丝", "unit": "\ud83d"}]})", "第 1 行 unit：文字中含有不成对的代理字符（第 1 个字符），无法保存"},
    };
    for (const Case& c : cases) {
        const NoteImportResult r = add(c.json);
        EXPECT_FALSE(r.saved) << c.json;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.json;
    }
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = '新增'").toInt(), 0);
}

// The editor drops a line without a product name when it saves; a note
// from elsewhere must not lose one that way.
TEST_P(NoteImportChecksTest, ALineThatCannotBeStoredRefusesTheNote)
{
    store->main().exec("INSERT INTO ItemCode (code, name, tysj, Flags) VALUES ('P1', '胶带', 2, -1)");
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"lines": [{"itemcode": "P1", "countt": 3}, {"itemcode": "NOPE", "countt": 5, "price": 7}]})",
         "第 2 行：产品编号“NOPE”不存在，又没有给出产品名称，该行无法保存"},
        {R"({"lines": [{"countt": 5, "price": 7}]})", "第 1 行：没有给出产品编号或产品名称，该行无法保存"},
        {R"({"lines": [{"itemname": "螺丝"}, {}]})", "第 2 行：没有给出产品编号或产品名称，该行无法保存"},
        {R"({"lines": [{"itemname": "", "itemcode": ""}]})", "第 1 行：没有给出产品编号或产品名称，该行无法保存"},
    };
    for (const Case& c : cases) {
        const NoteImportResult r = add(c.json);
        EXPECT_FALSE(r.saved) << c.json;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.json;
    }
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Xsfh_Content").toInt(), 0);

    // A known code fills the name, and an unknown code with a name is a new product.
    const NoteImportResult r =
        add(R"({"lines": [{"itemcode": "P1", "countt": 3}, {"itemcode": "NEW", "itemname": "新品", "countt": 5, "price": 7}]})");
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(store->main().scalar("SELECT Total FROM Xsfh WHERE code = ?", {r.code}).toDouble(), 41);
    EXPECT_EQ(store->main().scalar("SELECT COUNT(*) FROM Xsfh_Content WHERE mainform = ?", {r.code}).toInt(), 2);
}

TEST_P(NoteImportChecksTest, RightTypesAreStoredExactly)
{
    const NoteImportResult r = add(R"({"clientname": 123, "bz": "O'Brien 😀 𠀀", "orderdate": "2026-12-01",
                                      "dy": true, "sh": 0, "fYFMoney": "2.5",
                                      "lines": [{"itemname": "螺丝", "countt": "3", "price": 1.25, "spec": 8}]})");
    ASSERT_TRUE(r.saved) << r.message.toStdString();
    Database& db = store->main();
    QSqlQuery q = db.query("SELECT clientname, bz, orderdate, dy, sh, fYFMoney, Total FROM Xsfh WHERE code = ?", {r.code});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "123");
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("O'Brien 😀 𠀀"));
    EXPECT_EQ(Dialect::toDateTime(q.value(2)).date(), QDate(2026, 12, 1));
    EXPECT_EQ(q.value(3).toInt(), -1);
    EXPECT_EQ(q.value(4).toInt(), 0);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 3.75);
    QSqlQuery line = db.query("SELECT countt, spec FROM Xsfh_Content WHERE mainform = ?", {r.code});
    ASSERT_TRUE(line.next());
    EXPECT_DOUBLE_EQ(line.value(0).toDouble(), 3);
    EXPECT_EQ(line.value(1).toString(), "8");

    // A time with or without seconds and fractions, with a T or a space.
    for (const char* when : {"2026-12-01 08:30", "2026-12-01T08:30:15", "2026-12-01 08:30:15.250"}) {
        const NoteImportResult dated =
            add(QByteArray(R"({"orderdate": ")") + when + R"(", "lines": [{"itemname": "钉"}]})");
        ASSERT_TRUE(dated.saved) << when << dated.message.toStdString();
        const QDateTime stored = Dialect::toDateTime(db.scalar("SELECT orderdate FROM Xsfh WHERE code = ?", {dated.code}));
        EXPECT_EQ(stored.date(), QDate(2026, 12, 1)) << when;
        EXPECT_EQ(stored.time().hour() * 60 + stored.time().minute(), 8 * 60 + 30) << when;
    }
}

// Mutations of a good note: every one is stored or refused with a message,
// never a crash; a refused one writes nothing.
TEST_P(NoteImportChecksTest, MutatedNotesAreStoredOrRefused)
{
    const QJsonObject good = QJsonDocument::fromJson(R"({"clientname": "甲", "bz": "备注", "orderdate": "2026-12-01",
        "dy": false, "fYFMoney": 1, "lines": [{"itemname": "螺丝", "countt": 2, "price": 3, "zk": 100},
                                              {"itemname": "钉", "countt": 1, "price": 0.5}]})")
                                 .object();
    const QJsonValue odd[] = {QJsonValue(), QJsonValue(true), QJsonValue(-1), QJsonValue(1e308), QJsonValue(-0.0),
                              QJsonValue("NaN"), QJsonValue("1e400"), QJsonValue(""), QJsonValue(QString(10000, 'x')),
                              QJsonValue("2026-02-30"), QJsonValue(QJsonArray{1}), QJsonValue(QJsonObject{})};
    QRandomGenerator random(20261213);
    int saved = 0;
    for (int round = 0; round < 60; ++round) {
        QJsonObject note = good;
        QJsonArray lines = note.value("lines").toArray();
        QJsonObject line = lines.at(0).toObject();
        const QJsonValue v = odd[random.bounded(int(std::size(odd)))];
        const QStringList headerKeys = note.keys();
        const QStringList lineKeys = line.keys();
        switch (random.bounded(4)) {
        case 0: note.insert(headerKeys.at(random.bounded(headerKeys.size())), v); break;
        case 1: line.insert(lineKeys.at(random.bounded(lineKeys.size())), v); break;
        case 2: line.remove(lineKeys.at(random.bounded(lineKeys.size()))); break;
        default: note.remove(headerKeys.at(random.bounded(headerKeys.size()))); break;
        }
        if (note.contains("lines") && note.value("lines").isArray()) {
            lines.replace(0, line);
            note.insert("lines", lines);
        }
        const int before = notes();
        const NoteImportResult r = AddNoteFromJson(*services, note);
        const QByteArray json = QJsonDocument(note).toJson(QJsonDocument::Compact);
        if (r.saved) {
            ++saved;
            EXPECT_EQ(notes(), before + 1) << json.constData();
            // What was stored reads back as a finite total equal to its lines.
            const double total = store->main().scalar("SELECT Total FROM Xsfh WHERE code = ?", {r.code}).toDouble();
            const double lineSum = store->main()
                                       .scalar("SELECT COALESCE(SUM(money), 0) FROM Xsfh_Content WHERE mainform = ?",
                                               {r.code})
                                       .toDouble();
            EXPECT_TRUE(std::isfinite(total)) << json.constData();
            EXPECT_NEAR(total, lineSum, 1e-9) << json.constData();
        } else {
            EXPECT_FALSE(r.message.isEmpty()) << json.constData();
            EXPECT_EQ(notes(), before) << json.constData();
        }
    }
    EXPECT_GT(saved, 0);
}

} // namespace

QM_ON_BOTH_ENGINES(NoteImportChecksTest);

} // namespace qm::test
