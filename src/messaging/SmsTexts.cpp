/*
 * Holds the text rules the messaging windows and SmsSender share: signing, receiver counting,
 * filtering and appending, character and message counts, and note template filling. It also turns
 * gateway replies into SendCode or AccountAnswer values, and those values into Prompter messages.
 * The parsers take a GatewayReply and never call the gateway themselves. Every user-facing message
 * goes through SendCodeMessage or AccountAnswerMessage, which share BadAccountText and
 * NoAnswerText.
 */
#include "messaging/SmsTexts.h"

#include "core/MoneyToCapital.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace qm {

namespace SmsProvider {
QString name()
{
    return QStringLiteral("短信服务商");
}
QString contact()
{
    return QStringLiteral("\n\n电话：请向软件供应商索取 QQ：请向软件供应商索取");
}
QString sampleSignature()
{
    return QStringLiteral("新星五金");
}
} // namespace SmsProvider

QString SignMessage(const QString& content, const QString& signature, bool autoSign, bool atHead)
{
    if (!autoSign)
        return content;
    if (atHead)
        return signature + content + QStringLiteral("【】");
    return content + signature;
}

// Entries are not trimmed, so " 13912345678" is 12 characters long and is not counted. For
// "13912345678,13912345678,123" the result is 1.
int ValidNumberCount(const QString& receivers)
{
    // A number typed twice is still one receiver.
    QSet<QString> numbers;
    for (const QString& entry : receivers.split(QLatin1Char(',')))
        if (entry.length() == 11)
            numbers.insert(entry);
    return int(numbers.size());
}

QString DuplicateFilter::message() const
{
    if (repeats == 0)
        return QStringLiteral("过滤完毕，无重复号码！");
    return QStringLiteral("过滤完毕，共%1条号码重复！").arg(repeats);
}

DuplicateFilter FilterDuplicates(const QString& receivers)
{
    DuplicateFilter result;
    QStringList kept;
    QSet<QString> seen;
    // Only entries of exactly 11 characters are considered. Repeats are counted against the first
    // kept copy. For "13912345678,123,13912345678" the kept text is "13912345678" and repeats is
    // 1.
    for (const QString& entry : receivers.split(QLatin1Char(','))) {
        if (entry.length() != 11)
            continue;
        if (seen.contains(entry)) {
            ++result.repeats;
            continue;
        }
        seen.insert(entry);
        kept << entry;
    }
    // When no 11-character entry exists, kept is empty and changed is false.
    result.changed = !kept.isEmpty();
    result.kept = kept.join(QLatin1Char(','));
    return result;
}

int CharacterCount(const QString& content, const QString& signature, bool autoSign)
{
    return int(content.length() + (autoSign ? signature.length() : 0));
}

int MessageCount(int characters)
{
    // Integer ceiling division by 67. 0 characters give 0 messages, 67 give 1, 68 give 2, and 135
    // give 3.
    return (characters + kSmsMessageLength - 1) / kSmsMessageLength;
}

QString CounterText(int characters)
{
    return QStringLiteral("当前字符数：%1 条数：%2").arg(characters).arg(MessageCount(characters));
}

QString FillNoteTemplate(const QString& text, const QString& contact, const QDate& orderDate, const QString& code)
{
    QString result = text;
    // An invalid date replaces its placeholder with an empty string.
    const QString date = orderDate.isValid() ? orderDate.toString(QStringLiteral("yyyy年MM月dd日")) : QString();
    result.replace(QStringLiteral("[联系人]"), contact, Qt::CaseInsensitive);
    result.replace(QStringLiteral("[送货日期]"), date, Qt::CaseInsensitive);
    result.replace(QStringLiteral("[送货单号]"), code, Qt::CaseInsensitive);
    return result;
}

QString AppendReceivers(const QString& receivers, const QStringList& mobiles)
{
    QString result = receivers;
    for (const QString& mobile : mobiles) {
        const QString number = mobile.trimmed();
        // The box is split again for each mobile, so a number repeated within `mobiles` is also
        // added only once. Existing entries are compared exactly as they are, without trimming.
        if (number.isEmpty() || result.split(QLatin1Char(',')).contains(number))
            continue;
        result += QLatin1Char(',') + number;
    }
    // When the box starts empty the first append leaves a leading comma: "" becomes
    // ",13912345678", which is then trimmed to "13912345678".
    if (result.startsWith(QLatin1Char(',')))
        result.remove(0, 1);
    return result;
}

QStringList MobileNumbers(const QString& receivers, QStringList* invalid)
{
    // Static, so the pattern is built only once. It is anchored at both ends, so a number with
    // extra digits does not match.
    static const QRegularExpression mobile(QStringLiteral("^1[0-9]{10}$"));
    QStringList numbers;
    for (const QString& entry : receivers.split(QLatin1Char(','))) {
        const QString number = entry.trimmed();
        if (number.isEmpty())
            continue;
        if (mobile.match(number).hasMatch())
            numbers << number;
        else if (invalid)
            *invalid << number;
    }
    return numbers;
}

namespace {

// Parses the whole text first and, failing that, only its first three characters. For example,
// "000xyz" gives 0 and "-02abc" gives -2. Text where neither parses gives nullopt.
std::optional<int> readInteger(const QString& text)
{
    bool ok = false;
    int value = text.toInt(&ok);
    if (ok)
        return value;
    value = text.left(3).toInt(&ok);
    if (ok)
        return value;
    return std::nullopt;
}

} // namespace

SendCode ReadSendCode(const GatewayReply& reply)
{
    if (!reply.answered())
        return SendCode::NoAnswer;
    const std::optional<int> code = readInteger(reply.text);
    if (!code)
        return SendCode::Unreadable;
    // "-02" and "-03" both parse to -2 and -3 and map to BadAccount. Any number not listed here
    // maps to NoAnswer.
    switch (*code) {
    case 0: return SendCode::Sent;
    case -1: return SendCode::LowBalance;
    case -2:
    case -3: return SendCode::BadAccount;
    case -9: return SendCode::Maintenance;
    case -12: return SendCode::Unknown;
    default: return SendCode::NoAnswer;
    }
}

QString BadAccountText()
{
    return QStringLiteral("您的短信账号或密码错误，请联系") + SmsProvider::name() +
           QStringLiteral("工作人员开户或充值！") + SmsProvider::contact();
}

QString NoAnswerText()
{
    return QStringLiteral("可能由于网络原因，未能获取返回值。请重新再试一次！");
}

Prompter::Message SendCodeMessage(SendCode code, const QString& answer)
{
    using Icon = Prompter::Icon;
    const QString hint = QStringLiteral("提示");
    switch (code) {
    case SendCode::Sent: return {QStringLiteral("短信发送成功！"), hint, Icon::Information};
    case SendCode::Unknown:
        return {QStringLiteral("未知错误，请联系") + SmsProvider::name() + QStringLiteral("工作人员！"), hint,
                Icon::Information};
    case SendCode::Maintenance: return {QStringLiteral("系统维护中！"), hint, Icon::Information};
    case SendCode::BadAccount: return {BadAccountText(), hint, Icon::Information};
    case SendCode::LowBalance:
        return {QStringLiteral("账户余额不足，请联系") + SmsProvider::name() + QStringLiteral("工作人员！") +
                    SmsProvider::contact(),
                QStringLiteral("系统信息"), Icon::Error};
    case SendCode::NoAnswer: return {NoAnswerText(), hint, Icon::Warning};
    case SendCode::Unreadable:
        return {QStringLiteral("短信网关返回了无法识别的结果：") + answer.left(200) +
                    QStringLiteral("\n短信未发送，请联系") + SmsProvider::name() + QStringLiteral("工作人员。"),
                QStringLiteral("错误"), Icon::Error};
    }
    // Reached only for a value outside the enum, and it gives an empty message.
    return {};
}

AccountAnswer ReadBalanceAnswer(const GatewayReply& reply)
{
    AccountAnswer a;
    if (!reply.answered())
        return a;
    const QString text = reply.text;
    // These exact texts are checked before numeric parsing, because "000" would otherwise parse as
    // a balance of 0.
    if (text == u"-02" || text == u"-03")
        a.kind = AccountAnswer::Kind::BadAccount;
    else if (text == u"000")
        a.kind = AccountAnswer::Kind::PasswordChanged;
    else {
        bool ok = false;
        // The C locale means the decimal point is "." whatever the system locale is. isfinite
        // rejects values such as "inf" and "nan", which leaves the kind NoAnswer.
        const double value = QLocale::c().toDouble(text, &ok);
        if (ok && std::isfinite(value)) {
            a.kind = AccountAnswer::Kind::Balance;
            a.balance = value;
        }
    }
    return a;
}

AccountAnswer ReadPasswordAnswer(const GatewayReply& reply)
{
    AccountAnswer a;
    if (!reply.answered())
        return a;
    // Once the provider has answered, any text other than the two known codes gives Nothing, which
    // AccountAnswerMessage turns into an empty message.
    a.kind = AccountAnswer::Kind::Nothing;
    if (reply.text == u"-02" || reply.text == u"-03")
        a.kind = AccountAnswer::Kind::BadAccount;
    else if (reply.text == u"000")
        a.kind = AccountAnswer::Kind::PasswordChanged;
    return a;
}

Prompter::Message AccountAnswerMessage(const AccountAnswer& answer)
{
    using Icon = Prompter::Icon;
    switch (answer.kind) {
    case AccountAnswer::Kind::BadAccount: return {BadAccountText(), QStringLiteral("提示"), Icon::Information};
    case AccountAnswer::Kind::PasswordChanged:
        return {QStringLiteral("密码修改成功，请重新设定账号密码！"), QStringLiteral("提示"), Icon::Information};
    case AccountAnswer::Kind::Balance:
        // Format 'g' with 15 significant digits drops trailing zeros, so 12.50 shows as "12.5".
        return {QStringLiteral("您当前账户可用余额为：\n\n") + MoneyToCapital(answer.balance) + QLatin1Char('(') +
                    QLocale::c().toString(answer.balance, 'g', 15) + QStringLiteral("元)"),
                QStringLiteral("系统信息"), Icon::Information};
    case AccountAnswer::Kind::NoAnswer: return {NoAnswerText(), QStringLiteral("提示"), Icon::Warning};
    case AccountAnswer::Kind::Nothing: break;
    }
    return {};
}

} // namespace qm
