/*
 * Sends one signed text by cutting the receivers into batches of kSmsBatchSize and passing each to
 * SmsGateway::Sendsms. Each batch the provider accepts is written to the send log through SendLog.
 * The numbers are first checked with MobileNumbers, and the gateway is only called when every
 * entry passes. The result is a SendOutcome: the kind and code of the last request, how many
 * receivers went out, and the message the window shows. The clock is injectable through setClock,
 * so log times can be fixed.
 */
#include "messaging/SmsSender.h"

#include "messaging/SendLog.h"
#include "messaging/SmsGateway.h"
#include "security/Services.h"
#include "security/SysLog.h"

namespace qm {

SmsSender::SmsSender(Services& services, Database& sendLog, SmsGateway& gateway)
    : m_services(services), m_sendLog(sendLog), m_gateway(gateway),
      m_clock([] { return QDateTime::currentDateTime(); })
{
}

SendOutcome SmsSender::send(const QString& account, const QString& password, const QString& receivers,
                            const QString& signedText)
{
    SendOutcome outcome;
    QStringList invalid;
    // Blank entries are dropped and surrounding spaces trimmed; every other entry that is not 11
    // digits starting with 1 lands in `invalid`.
    const QStringList numbers = MobileNumbers(receivers, &invalid);
    if (!invalid.isEmpty()) {
        // At most 20 bad entries are listed. With 25 bad entries the text shows the first 20 and
        // then " 等25个" with the full count; with 20 or fewer no count is added.
        outcome.message = {QStringLiteral("以下接收号码不是有效的手机号码（11位数字，以1开头），请改正后再发送：\n") +
                               invalid.mid(0, 20).join(QLatin1Char(',')) +
                               (invalid.size() > 20 ? QStringLiteral(" 等%1个").arg(invalid.size()) : QString()),
                           QStringLiteral("提示"), Prompter::Icon::Warning};
        // The outcome keeps its default kind Refused and code NoAnswer, so sent() is false and
        // nothing is logged.
        return outcome;
    }
    if (numbers.isEmpty()) {
        outcome.message = {QStringLiteral("手机号码不能为空！"), QStringLiteral("提示")};
        return outcome;
    }

    const OperatorSession& op = m_services.operatorSession();
    const QString host = LocalHostName();
    const QString ip = HostIpAddress(host);
    // Batches are taken in order. With 2500 numbers, `first` is 0, 1000 and 2000, and the batches
    // hold 1000, 1000 and 500 numbers.
    for (qsizetype first = 0; first < numbers.size(); first += kSmsBatchSize) {
        const QString batch = numbers.mid(first, kSmsBatchSize).join(QLatin1Char(','));
        const GatewayReply reply = m_gateway.Sendsms(account, password, batch, signedText, QString(), QString());
        if (reply.status == GatewayReply::Status::Refused) {
            outcome.kind = SendOutcome::Kind::Refused;
            outcome.message = {reply.text, QStringLiteral("提示"), Prompter::Icon::Warning};
        } else if (reply.status == GatewayReply::Status::Cancelled) {
            outcome.kind = SendOutcome::Kind::Cancelled;
            outcome.message = {};
        } else {
            outcome.kind = SendOutcome::Kind::Answered;
            outcome.code = ReadSendCode(reply);
            outcome.message = SendCodeMessage(outcome.code, reply.text);
        }
        // The first batch that is not accepted stops the loop. Later batches are never sent, and
        // that batch is not logged.
        if (!outcome.sent())
            break;
        SendLogEntry entry;
        entry.userCode = op.code;
        entry.user = op.name;
        entry.mobiles = batch;
        entry.time = m_clock();
        entry.text = signedText;
        entry.pcIp = ip;
        entry.pcName = host;
        SendLog(m_sendLog).write(entry);
        // Counts the size of this batch. The last batch may be short: with 2500 numbers,
        // numbers.size() - first = 500 at first = 2000.
        outcome.sentNumbers += int(qMin<qsizetype>(kSmsBatchSize, numbers.size() - first));
    }
    // Part of a long list may have gone before a request failed: say so,
    // or the operator would send those again.
    if (!outcome.sent() && outcome.sentNumbers > 0) {
        // With 2500 numbers and a failure on the third batch, this reads 2000 sent and 500 not
        // sent, and it is placed before the provider's message.
        const QString done = QStringLiteral("已有%1个号码发送成功（已记入短信发送记录），其余%2个号码未发送。")
                                 .arg(outcome.sentNumbers)
                                 .arg(numbers.size() - outcome.sentNumbers);
        outcome.message.text = outcome.message.text.isEmpty() ? done : done + QStringLiteral("\n\n") + outcome.message.text;
        if (outcome.message.caption.isEmpty())
            outcome.message.caption = QStringLiteral("提示");
    }
    return outcome;
}

} // namespace qm
