#include "FakeProvider.h"
#include "cli/Cli.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

namespace {

struct CliResult {
    int code;
    QString out;
    QString err;
};

// The command line in this process, so the fake provider answers while it waits.
CliResult cli(const QString& dir, QStringList args)
{
    args.prepend(dir);
    args.prepend(QStringLiteral("--data-dir"));
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int code = runCli(args, o, e);
    o.flush();
    e.flush();
    return {code, out.trimmed(), err.trimmed()};
}

TEST(SmsCli, SendsSignedLogsAndReportsEveryAnswer)
{
    QTemporaryDir dir;
    test::FakeProvider provider;
    ASSERT_EQ(cli(dir.path(), {QStringLiteral("init")}).code, 0);
    for (const auto& [id, value] : QList<QPair<QString, QString>>{{"1034", "firm01"},
                                                                 {"1035", "secret-pw"},
                                                                 {"1040", "【新星】"},
                                                                 {"1043", "Y"},
                                                                 {"1203", provider.address()}})
        ASSERT_EQ(cli(dir.path(), {QStringLiteral("settings"), QStringLiteral("set"), id, value}).code, 0);

    provider.answers = {QStringLiteral("0")};
    CliResult r = cli(dir.path(), {QStringLiteral("sms"), QStringLiteral("send"), QStringLiteral("--to"),
                                   QStringLiteral("13812345678,13912345678"), QStringLiteral("货已发出")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("短信发送成功！"));
    EXPECT_EQ(provider.requests.last().form.value(QStringLiteral("content")), QStringLiteral("货已发出【新星】"));

    provider.answers = {QStringLiteral("-1")};
    r = cli(dir.path(), {QStringLiteral("sms"), QStringLiteral("send"), QStringLiteral("--to"),
                         QStringLiteral("13812345678"), QStringLiteral("再发一次")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("账户余额不足")));
    r = cli(dir.path(), {QStringLiteral("sms"), QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("12345"),
                         QStringLiteral("x")});
    EXPECT_EQ(r.code, 1);

    r = cli(dir.path(), {QStringLiteral("sms"), QStringLiteral("log")});
    EXPECT_EQ(r.code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("\t13812345678,13912345678\t货已发出【新星】\t")));

    provider.answers = {QStringLiteral("50")};
    r = cli(dir.path(), {QStringLiteral("sms"), QStringLiteral("balance")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("(50元)")));
    EXPECT_EQ(provider.requests.last().form.value(QStringLiteral("password")), QStringLiteral("secret-pw"));
    // The system log never holds the password, and the settings never show it.
    r = cli(dir.path(), {QStringLiteral("log")});
    EXPECT_FALSE(r.out.contains(QStringLiteral("secret-pw")));
    r = cli(dir.path(), {QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("1035")});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.out.contains(QStringLiteral("secret-pw")));
}

TEST(SmsCli, RefusesAPlainHttpAddressElsewhere)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir.path(), {QStringLiteral("init")}).code, 0);
    cli(dir.path(), {QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("1203"),
                     QStringLiteral("http://sms.example.com")});
    const CliResult r = cli(dir.path(), {QStringLiteral("sms"), QStringLiteral("send"), QStringLiteral("--to"),
                                         QStringLiteral("13812345678"), QStringLiteral("x")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("HTTPS")));
}

} // namespace
