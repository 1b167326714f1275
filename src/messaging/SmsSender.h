#pragma once

#include "core/Prompter.h"
#include "messaging/SmsTexts.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace qm {

class Database;
class Services;
class SmsGateway;

// What became of one send.
struct SendOutcome {
    enum class Kind {
        Refused,   // nothing was asked of the provider (no receivers, a bad number, no address)
        Cancelled, // the operator stopped the wait; nothing more is said
        Answered,  // `code` is the provider's answer (for the last request made)
    };
    Kind kind = Kind::Refused;
    SendCode code = SendCode::NoAnswer;
    int sentNumbers = 0; // receivers of the requests the provider accepted (and logged)
    Prompter::Message message; // what the window shows (empty after a cancel)

    bool sent() const { return kind == Kind::Answered && code == SendCode::Sent; }
};

// Sends one signed text to the receivers through the gateway and writes a
// send-log row for every request the provider accepts (code 0), never for
// another answer. The receivers must all be mainland mobile numbers; more
// than kSmsBatchSize go as several requests, each logged. A log row that
// cannot be written throws DbError: the send is then not reported as done.
class SmsSender {
public:
    SmsSender(Services& services, Database& sendLog, SmsGateway& gateway);

    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    SendOutcome send(const QString& account, const QString& password, const QString& receivers,
                     const QString& signedText);

private:
    Services& m_services;
    Database& m_sendLog;
    SmsGateway& m_gateway;
    std::function<QDateTime()> m_clock;
};

} // namespace qm
