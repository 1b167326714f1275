#pragma once

#include "core/Prompter.h"
#include "messaging/SmsGateway.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qm {

// Characters a message holds; longer texts go as several messages.
inline constexpr int kSmsMessageLength = 67;
// Receivers of one request to the provider; more are split into several requests.
inline constexpr int kSmsBatchSize = 1000;

// The messaging provider as the gateway messages name it.
namespace SmsProvider {
QString name();
// Two line breaks, then "电话：…  QQ：…".
QString contact();
// The sample signature of the auto-sign captions ("【…】").
QString sampleSignature();
} // namespace SmsProvider

// Signing, applied to a copy of the content just before sending: at the head
// signature + content + "【】", at the tail content + signature, without
// auto-sign the content alone.
QString SignMessage(const QString& content, const QString& signature, bool autoSign, bool atHead);

// The receiver box's counter: the different entries (between commas) exactly
// 11 characters long.
int ValidNumberCount(const QString& receivers);

// "过滤重复": each 11-character entry at its first occurrence; entries of any
// other length are dropped.
struct DuplicateFilter {
    QString kept;    // the kept entries joined by commas
    int repeats = 0; // entries dropped as repeats of a kept one
    bool changed = false; // false when nothing was kept: the box stays as it is
    QString message() const; // what the window says afterwards
};
DuplicateFilter FilterDuplicates(const QString& receivers);

// The content counter: characters (UTF-16 units) of the content plus, with
// auto-sign, of the signature; and the messages they fill.
int CharacterCount(const QString& content, const QString& signature, bool autoSign);
int MessageCount(int characters);
// "当前字符数：n 条数：m"
QString CounterText(int characters);

// A note message template with "[联系人]", "[送货日期]" (yyyy年MM月dd日) and
// "[送货单号]" replaced, ignoring case.
QString FillNoteTemplate(const QString& text, const QString& contact, const QDate& orderDate, const QString& code);

// Appending the mobile numbers of picked customers: each non-blank number
// not yet an entry of the box is added after a comma.
QString AppendReceivers(const QString& receivers, const QStringList& mobiles);

// Receivers as the provider takes them: mainland mobile numbers (11 digits
// starting with 1). `invalid` gets the entries that are not; blank entries
// are skipped.
QStringList MobileNumbers(const QString& receivers, QStringList* invalid);

// The provider's answer to a send.
enum class SendCode { Sent, LowBalance, BadAccount, Maintenance, Unknown, NoAnswer, Unreadable };
SendCode ReadSendCode(const GatewayReply& reply);
// The message for a code (`answer`: the provider's text, named when unreadable).
Prompter::Message SendCodeMessage(SendCode code, const QString& answer = {});

// The provider's answer to a balance or a password call.
struct AccountAnswer {
    enum class Kind { BadAccount, PasswordChanged, Balance, NoAnswer, Nothing };
    Kind kind = Kind::NoAnswer;
    double balance = 0;
};
AccountAnswer ReadBalanceAnswer(const GatewayReply& reply);
AccountAnswer ReadPasswordAnswer(const GatewayReply& reply);
// The message for an answer; an empty text for Nothing.
Prompter::Message AccountAnswerMessage(const AccountAnswer& answer);

// The message every wrong account or password gets.
QString BadAccountText();
QString NoAnswerText();

} // namespace qm
