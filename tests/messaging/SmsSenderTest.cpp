#include "MessagingFixture.h"
#include "maintenance/DemoData.h"
#include "messaging/NoteMessage.h"
#include "messaging/SendLog.h"
#include "messaging/SmsGateway.h"
#include "messaging/SmsSender.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/Dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace qm;

namespace {

class SmsSenderTest : public test::MessagingTest {
protected:
    SendOutcome send(const QString& receivers, const QString& text = QStringLiteral("货已发出【新星五金】"))
    {
        SmsGateway gateway(provider.address());
        SmsSender sender(*services, store->sendLog(), gateway);
        sender.setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)); });
        return sender.send(QStringLiteral("firm01"), kPassword, receivers, text);
    }
};

TEST_P(SmsSenderTest, OnlyAnAcceptedSendIsLogged)
{
    struct Case {
        const char* answer;
        const char* messageStart;
        int rows;
    };
    const Case cases[] = {
        {"-12", "未知错误，请联系", 0},      {"-9", "系统维护中！", 0},
        {"-2", "您的短信账号或密码错误", 0}, {"-3", "您的短信账号或密码错误", 0},
        {"-1", "账户余额不足，请联系", 0},   {"42", "可能由于网络原因", 0},
        {"error", "短信网关返回了无法识别的结果：error", 0}, {"0", "短信发送成功！", 1},
    };
    for (const Case& c : cases) {
        provider.answers = {QString::fromUtf8(c.answer)};
        const SendOutcome outcome = send(QStringLiteral("13812345678"));
        EXPECT_TRUE(outcome.message.text.startsWith(QString::fromUtf8(c.messageStart)))
            << c.answer << " " << outcome.message.text.toStdString();
        EXPECT_EQ(sendLogRows(), c.rows) << c.answer;
    }
    const QList<SendLogEntry> log = SendLog(store->sendLog()).last(-1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.at(0).userCode, services->operatorSession().code);
    EXPECT_EQ(log.at(0).user, services->operatorSession().name);
    EXPECT_EQ(log.at(0).mobiles, QStringLiteral("13812345678"));
    EXPECT_EQ(log.at(0).text, QStringLiteral("货已发出【新星五金】"));
    EXPECT_EQ(log.at(0).time, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)));
    EXPECT_FALSE(log.at(0).pcName.isEmpty());
}

TEST_P(SmsSenderTest, BadNumbersAreRefusedBeforeAnyRequest)
{
    const SendOutcome outcome = send(QStringLiteral("13812345678,12345"));
    EXPECT_EQ(outcome.kind, SendOutcome::Kind::Refused);
    EXPECT_TRUE(outcome.message.text.contains(QStringLiteral("12345")));
    EXPECT_TRUE(provider.requests.isEmpty());
    EXPECT_EQ(sendLogRows(), 0);
}

TEST_P(SmsSenderTest, LongListsGoInRequestsOfAThousandEachLogged)
{
    QStringList numbers;
    for (int i = 0; i < 2001; ++i)
        numbers << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
    const SendOutcome outcome = send(numbers.join(QLatin1Char(',')));
    EXPECT_TRUE(outcome.sent());
    ASSERT_EQ(provider.requests.size(), 3);
    EXPECT_EQ(provider.requests.at(0).form.value(QStringLiteral("mobiles")).split(QLatin1Char(',')).size(), 1000);
    EXPECT_EQ(provider.requests.at(2).form.value(QStringLiteral("mobiles")), numbers.last());
    EXPECT_EQ(sendLogRows(), 3);

    // A failure half way says what went and logs only that.
    provider.requests.clear();
    provider.answers = {QStringLiteral("0"), QStringLiteral("-1")};
    const SendOutcome partly = send(numbers.join(QLatin1Char(',')));
    EXPECT_FALSE(partly.sent());
    EXPECT_EQ(partly.sentNumbers, 1000);
    EXPECT_TRUE(partly.message.text.startsWith(QStringLiteral("已有1000个号码发送成功")));
    EXPECT_EQ(provider.requests.size(), 2);
    EXPECT_EQ(sendLogRows(), 4);
}

TEST_P(SmsSenderTest, ThePasswordIsNeverLogged)
{
    provider.answers = {QStringLiteral("0")};
    send(QStringLiteral("13812345678"));
    for (Database* db : {&store->main(), &store->sendLog()}) {
        const QString table = db == &store->main() ? QStringLiteral("SysLog") : QStringLiteral("tSendList");
        QSqlQuery q = db->query(QStringLiteral("SELECT * FROM %1").arg(table));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                EXPECT_FALSE(q.value(i).toString().contains(kPassword)) << table.toStdString();
    }
}

TEST_P(SmsSenderTest, NoteMessageReadsTheNoteAndItsCustomer)
{
    DemoDataOptions options;
    options.notes = 3;
    DemoData::generate(store->main(), options);
    Database& db = store->main();
    const QString code = db.scalar(QStringLiteral("SELECT MIN(code) FROM Xsfh")).toString();
    db.exec(QStringLiteral("UPDATE Client SET MobilPhone = ? WHERE code = (SELECT clientcode FROM Xsfh WHERE code = ?)"),
            {QStringLiteral(" 13812345678 "), code});
    db.exec(QStringLiteral("UPDATE Xsfh SET contactman = ? WHERE code = ?"), {QStringLiteral("王经理"), code});
    const std::optional<NoteMessage> note = NoteMessage::ofNote(db, code);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->code, code);
    EXPECT_EQ(note->mobile, QStringLiteral("13812345678"));
    EXPECT_EQ(note->contact, QStringLiteral("王经理"));
    EXPECT_EQ(note->orderDate,
              Dialect::toDateTime(db.scalar(QStringLiteral("SELECT orderdate FROM Xsfh WHERE code = ?"), {code})).date());
    EXPECT_FALSE(NoteMessage::ofNote(db, QStringLiteral("NO-SUCH-NOTE")).has_value());
}

QM_ON_BOTH_ENGINES(SmsSenderTest);

} // namespace
