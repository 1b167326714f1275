#include "FakeProvider.h"
#include "messaging/SmsGateway.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::FakeProvider;

TEST(SmsGateway, PostsTheFormsAndReadsTheTrimmedAnswer)
{
    FakeProvider provider;
    provider.answers = {QStringLiteral(" 0\r\n"), QStringLiteral("88.5"), QStringLiteral("000")};
    SmsGateway gateway(provider.address() + QStringLiteral("/"));

    const GatewayReply sent = gateway.Sendsms(QStringLiteral("firm01"), QStringLiteral("p&ss=+word"),
                                              QStringLiteral("13812345678,13912345678"),
                                              QStringLiteral("王经理您好，货已发出 & 请查收"));
    EXPECT_EQ(sent.status, GatewayReply::Status::Answered);
    EXPECT_EQ(sent.text, QStringLiteral("0"));
    EXPECT_EQ(gateway.Remoney(QStringLiteral("firm01"), QStringLiteral("p&ss=+word")).text, QStringLiteral("88.5"));
    EXPECT_EQ(gateway.Editpwd(QStringLiteral("firm01"), QStringLiteral("old"), QStringLiteral("new")).text,
              QStringLiteral("000"));

    ASSERT_EQ(provider.requests.size(), 3);
    const FakeProvider::Request& send = provider.requests.at(0);
    EXPECT_EQ(send.path, QStringLiteral("/send"));
    EXPECT_TRUE(send.contentType.startsWith("application/x-www-form-urlencoded"));
    EXPECT_EQ(send.form.value(QStringLiteral("account")), QStringLiteral("firm01"));
    EXPECT_EQ(send.form.value(QStringLiteral("password")), QStringLiteral("p&ss=+word"));
    EXPECT_EQ(send.form.value(QStringLiteral("mobiles")), QStringLiteral("13812345678,13912345678"));
    EXPECT_EQ(send.form.value(QStringLiteral("content")), QStringLiteral("王经理您好，货已发出 & 请查收"));
    EXPECT_EQ(provider.requests.at(1).path, QStringLiteral("/balance"));
    EXPECT_EQ(provider.requests.at(1).form.keys(), (QStringList{QStringLiteral("account"), QStringLiteral("password")}));
    EXPECT_EQ(provider.requests.at(2).path, QStringLiteral("/password"));
    EXPECT_EQ(provider.requests.at(2).form.value(QStringLiteral("password")), QStringLiteral("old"));
    EXPECT_EQ(provider.requests.at(2).form.value(QStringLiteral("newpassword")), QStringLiteral("new"));
    // The password travels in the body only, never in the address.
    for (const FakeProvider::Request& r : provider.requests) {
        EXPECT_FALSE(r.target.contains("p&ss") || r.target.contains("p%26ss") || r.target.contains("old"))
            << r.target.toStdString();
        EXPECT_FALSE(r.target.contains('?'));
    }
}

TEST(SmsGateway, HttpErrorsSilenceAndCancelAreNoAnswer)
{
    FakeProvider provider;
    SmsGateway gateway(provider.address());
    provider.httpStatus = 500;
    EXPECT_EQ(gateway.Remoney(QStringLiteral("a"), QStringLiteral("b")).status, GatewayReply::Status::NoAnswer);

    provider.httpStatus = 200;
    provider.silent = true;
    gateway.setTimeout(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(gateway.Remoney(QStringLiteral("a"), QStringLiteral("b")).status, GatewayReply::Status::NoAnswer);
    EXPECT_LT(clock.elapsed(), 5000);

    // The operator's cancel (the watcher aborts the request).
    gateway.setTimeout(10000);
    gateway.setWatcher([](QNetworkReply* reply) { QTimer::singleShot(50, reply, &QNetworkReply::abort); });
    EXPECT_EQ(gateway.Remoney(QStringLiteral("a"), QStringLiteral("b")).status, GatewayReply::Status::Cancelled);

    // Nothing answers on a closed port.
    SmsGateway nowhere(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(nowhere.Remoney(QStringLiteral("a"), QStringLiteral("b")).status, GatewayReply::Status::NoAnswer);
}

TEST(SmsGateway, PlainHttpElsewhereIsRefusedWithoutAConnection)
{
    SmsGateway gateway(QStringLiteral("http://sms.example.com"));
    const GatewayReply reply = gateway.Sendsms(QStringLiteral("a"), QStringLiteral("secret"),
                                               QStringLiteral("13812345678"), QStringLiteral("x"));
    EXPECT_EQ(reply.status, GatewayReply::Status::Refused);
    EXPECT_TRUE(reply.text.contains(QStringLiteral("HTTPS")));
    EXPECT_FALSE(reply.text.contains(QStringLiteral("secret")));
    EXPECT_EQ(SmsGateway(QString()).Remoney(QStringLiteral("a"), QStringLiteral("b")).status,
              GatewayReply::Status::Refused);
}
