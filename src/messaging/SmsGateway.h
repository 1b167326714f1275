#pragma once

#include <QString>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace qm {

// What one call to the provider came back with.
struct GatewayReply {
    enum class Status {
        Answered,  // `text` holds the trimmed answer
        NoAnswer,  // an HTTP error, the time-out or no connection: no usable answer
        Cancelled, // the operator stopped the wait
        Refused,   // the call was not made; `text` says why
    };
    Status status = Status::NoAnswer;
    QString text;

    bool answered() const { return status == Status::Answered; }
};

// The messaging provider's service over HTTP(S). Each call posts a form to
// the provider address (setting 1203) and reads the trimmed body as the
// result text. The account password travels only in the request body and
// is never written anywhere by this class.
//
// A call waits in a local event loop, so the windows keep painting; the
// watcher (the windows' busy cursor and cancel button) sees each request.
// Only one call runs at a time in the whole program.
class SmsGateway {
public:
    explicit SmsGateway(const QString& address);
    ~SmsGateway();
    SmsGateway(const SmsGateway&) = delete;
    SmsGateway& operator=(const SmsGateway&) = delete;

    // Why calls cannot go to this address, or nothing: it must be set, be a
    // plain http(s) address, and use HTTPS unless it is this computer.
    static std::optional<QString> addressRefusal(const QString& address);

    // `extra1` and `extra2` are always empty; the provider takes no more.
    GatewayReply Sendsms(const QString& account, const QString& password, const QString& receivers,
                         const QString& content, const QString& extra1 = {}, const QString& extra2 = {});
    GatewayReply Remoney(const QString& account, const QString& password);
    GatewayReply Editpwd(const QString& account, const QString& oldPassword, const QString& newPassword);

    // Milliseconds before an unanswered call counts as no answer (10 s).
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    // Called with every request once it is sent; aborting the reply cancels the call.
    void setWatcher(std::function<void(QNetworkReply*)> watcher) { m_watcher = std::move(watcher); }

private:
    GatewayReply post(const QString& path, const QList<QPair<QString, QString>>& form);

    QString m_address;
    int m_timeout = 10000;
    std::function<void(QNetworkReply*)> m_watcher;
    QNetworkAccessManager* m_network;
};

} // namespace qm
