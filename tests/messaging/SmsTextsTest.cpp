#include "core/MoneyToCapital.h"
#include "messaging/SmsGateway.h"
#include "messaging/SmsTexts.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(SmsTexts, ReceiverCounterAndDuplicateFilter)
{
    const QString box = QStringLiteral("123,13812345678,13812345678,1381234567");
    EXPECT_EQ(ValidNumberCount(box), 1);
    const DuplicateFilter filter = FilterDuplicates(box);
    EXPECT_TRUE(filter.changed);
    EXPECT_EQ(filter.kept, QStringLiteral("13812345678"));
    EXPECT_EQ(filter.repeats, 1);
    EXPECT_EQ(filter.message(), QStringLiteral("过滤完毕，共1条号码重复！"));

    const DuplicateFilter clean = FilterDuplicates(QStringLiteral("13812345678,13912345678"));
    EXPECT_EQ(clean.kept, QStringLiteral("13812345678,13912345678"));
    EXPECT_EQ(clean.message(), QStringLiteral("过滤完毕，无重复号码！"));
    // Nothing of 11 characters: the box is left as it is.
    EXPECT_FALSE(FilterDuplicates(QStringLiteral("123,456")).changed);
}

TEST(SmsTexts, ContentCounter)
{
    struct Case {
        int content;
        int signature;
        bool autoSign;
        QString expected;
    };
    for (const Case& c : {Case{70, 0, false, QStringLiteral("当前字符数：70 条数：2")},
                          Case{67, 0, false, QStringLiteral("当前字符数：67 条数：1")},
                          Case{0, 0, false, QStringLiteral("当前字符数：0 条数：0")},
                          Case{60, 8, true, QStringLiteral("当前字符数：68 条数：2")},
                          Case{60, 8, false, QStringLiteral("当前字符数：60 条数：1")}}) {
        const QString content(c.content, QChar(u'货'));
        const QString signature(c.signature, QChar(u'签'));
        EXPECT_EQ(CounterText(CharacterCount(content, signature, c.autoSign)), c.expected) << c.content;
    }
}

TEST(SmsTexts, SigningAtHeadAndTail)
{
    const QString sig = QStringLiteral("【新星五金】");
    EXPECT_EQ(SignMessage(QStringLiteral("货已发出"), sig, true, true), QStringLiteral("【新星五金】货已发出【】"));
    EXPECT_EQ(SignMessage(QStringLiteral("货已发出"), sig, true, false), QStringLiteral("货已发出【新星五金】"));
    EXPECT_EQ(SignMessage(QStringLiteral("货已发出"), sig, false, true), QStringLiteral("货已发出"));
}

TEST(SmsTexts, NoteTemplateFillsAllThreeVariables)
{
    EXPECT_EQ(FillNoteTemplate(QStringLiteral("[联系人]您好，您订的货已于[送货日期]发货，单号：[送货单号]。"),
                               QStringLiteral("王经理"), QDate(2026, 3, 5), QStringLiteral("XSD-0001")),
              QStringLiteral("王经理您好，您订的货已于2026年03月05日发货，单号：XSD-0001。"));
}

TEST(SmsTexts, AppendingCustomersSkipsBlanksAndRepeats)
{
    EXPECT_EQ(AppendReceivers(QString(), {QStringLiteral(" 13812345678 "), QString(), QStringLiteral("13812345678"),
                                          QStringLiteral("13912345678")}),
              QStringLiteral("13812345678,13912345678"));
    EXPECT_EQ(AppendReceivers(QStringLiteral("13812345678"), {QStringLiteral("13812345678")}),
              QStringLiteral("13812345678"));
}

TEST(SmsTexts, OnlyMainlandMobileNumbersAreSent)
{
    QStringList invalid;
    EXPECT_EQ(MobileNumbers(QStringLiteral("13812345678,,23812345678,1381234567,139123456789"), &invalid),
              QStringList{QStringLiteral("13812345678")});
    EXPECT_EQ(invalid, (QStringList{QStringLiteral("23812345678"), QStringLiteral("1381234567"),
                                    QStringLiteral("139123456789")}));
}

TEST(SmsTexts, SendCodes)
{
    using S = GatewayReply::Status;
    struct Case {
        GatewayReply reply;
        SendCode code;
    };
    for (const Case& c : {Case{{S::Answered, "0"}, SendCode::Sent}, Case{{S::Answered, "000ok"}, SendCode::Sent},
                          Case{{S::Answered, "-1"}, SendCode::LowBalance},
                          Case{{S::Answered, "-2"}, SendCode::BadAccount},
                          Case{{S::Answered, "-3"}, SendCode::BadAccount},
                          Case{{S::Answered, "-9"}, SendCode::Maintenance},
                          Case{{S::Answered, "-12"}, SendCode::Unknown}, Case{{S::Answered, "7"}, SendCode::NoAnswer},
                          Case{{S::Answered, "busy"}, SendCode::Unreadable}, Case{{S::NoAnswer, ""}, SendCode::NoAnswer}})
        EXPECT_EQ(ReadSendCode(c.reply), c.code) << c.reply.text.toStdString();

    EXPECT_EQ(SendCodeMessage(SendCode::Sent).text, QStringLiteral("短信发送成功！"));
    EXPECT_EQ(SendCodeMessage(SendCode::Maintenance).text, QStringLiteral("系统维护中！"));
    const Prompter::Message low = SendCodeMessage(SendCode::LowBalance);
    EXPECT_TRUE(low.text.startsWith(QStringLiteral("账户余额不足，请联系")));
    EXPECT_EQ(low.caption, QStringLiteral("系统信息"));
    EXPECT_EQ(low.icon, Prompter::Icon::Error);
    const Prompter::Message none = SendCodeMessage(SendCode::NoAnswer);
    EXPECT_EQ(none.text, QStringLiteral("可能由于网络原因，未能获取返回值。请重新再试一次！"));
    EXPECT_EQ(none.icon, Prompter::Icon::Warning);
    EXPECT_TRUE(SendCodeMessage(SendCode::BadAccount).text.contains(QStringLiteral("\n\n电话：")));
}

TEST(SmsTexts, BalanceAndPasswordAnswers)
{
    using K = AccountAnswer::Kind;
    using S = GatewayReply::Status;
    EXPECT_EQ(ReadBalanceAnswer({S::Answered, "-02"}).kind, K::BadAccount);
    EXPECT_EQ(ReadBalanceAnswer({S::Answered, "-03"}).kind, K::BadAccount);
    EXPECT_EQ(ReadBalanceAnswer({S::Answered, "000"}).kind, K::PasswordChanged);
    EXPECT_EQ(ReadBalanceAnswer({S::Answered, "abc"}).kind, K::NoAnswer);
    EXPECT_EQ(ReadBalanceAnswer({S::NoAnswer, ""}).kind, K::NoAnswer);
    const AccountAnswer balance = ReadBalanceAnswer({S::Answered, "123.5"});
    ASSERT_EQ(balance.kind, K::Balance);
    EXPECT_EQ(AccountAnswerMessage(balance).text,
              QStringLiteral("您当前账户可用余额为：\n\n") + MoneyToCapital(123.5) + QStringLiteral("(123.5元)"));
    EXPECT_EQ(AccountAnswerMessage(balance).caption, QStringLiteral("系统信息"));

    EXPECT_EQ(ReadPasswordAnswer({S::Answered, "000"}).kind, K::PasswordChanged);
    EXPECT_EQ(ReadPasswordAnswer({S::Answered, "-02"}).kind, K::BadAccount);
    EXPECT_EQ(ReadPasswordAnswer({S::Answered, "1"}).kind, K::Nothing);
    EXPECT_TRUE(AccountAnswerMessage(ReadPasswordAnswer({S::Answered, "1"})).text.isEmpty());
    EXPECT_EQ(AccountAnswerMessage(ReadPasswordAnswer({S::Answered, "000"})).text,
              QStringLiteral("密码修改成功，请重新设定账号密码！"));
}

TEST(SmsTexts, GatewayAddresses)
{
    struct Case {
        const char* address;
        bool accepted;
    };
    for (const Case& c : {Case{"", false}, Case{"http://sms.example.com/api", false},
                          Case{"https://sms.example.com/api", true}, Case{"http://127.0.0.1:8080", true},
                          Case{"http://localhost:8080/", true}, Case{"http://[::1]:8080", true},
                          Case{"ftp://sms.example.com", false}, Case{"https://me:secret@sms.example.com", false},
                          Case{"https://sms.example.com/?password=x", false}, Case{"sms.example.com", false}})
        EXPECT_EQ(!SmsGateway::addressRefusal(QString::fromUtf8(c.address)).has_value(), c.accepted) << c.address;
}
