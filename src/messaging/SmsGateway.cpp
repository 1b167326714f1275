/*
 * Posts forms to the messaging provider over HTTP(S) and waits for the answer. Sendsms, Remoney
 * and Editpwd only build their form fields and a path; post() does the work: it checks the
 * address, refuses a second call while one runs, posts to the address plus the path, then waits in
 * a local event loop until the reply finishes, the timer aborts it or the watcher aborts it. The
 * outcome is mapped to a GatewayReply status, with the trimmed body only when the answer is a 2xx
 * reply.
 */
#include "messaging/SmsGateway.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace qm {

namespace {

// One call at a time in the whole program: a second command while a call
// waits (its event loop still delivers clicks) is refused, not stacked.
bool g_callRunning = false;

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QByteArray formBody(const QList<QPair<QString, QString>>& form)
{
    QByteArray body;
    for (const auto& [name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        // Names and values are percent-encoded and joined with &: account "a b" and content "x&y"
        // give "account=a%20b&content=x%26y".
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

} // namespace

// The network manager is owned through a raw pointer and deleted in the destructor, which is why
// copying is deleted.
SmsGateway::SmsGateway(const QString& address) : m_address(address.trimmed()), m_network(new QNetworkAccessManager)
{
}

SmsGateway::~SmsGateway()
{
    delete m_network;
}

std::optional<QString> SmsGateway::addressRefusal(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return QStringLiteral("尚未设置短信网关地址，请在“短信功能设置”中填写短信服务商提供的网关地址。");
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return QStringLiteral("短信网关地址“%1”无效，应为 https:// 开头的网址。").arg(text);
    // A query or fragment is refused because post() appends a path to the address as plain text.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return QStringLiteral("短信网关地址“%1”无效：地址中不能带用户名、密码或参数。").arg(text);
    // The account password goes with every call: it may travel in clear only
    // to this computer itself.
    if (scheme == u"http" && !isLoopbackHost(url.host()))
        return QStringLiteral("短信网关地址“%1”不安全：短信账号密码只能通过 HTTPS 发送，请改用 https:// 开头的地址。")
            .arg(text);
    return std::nullopt;
}

GatewayReply SmsGateway::Sendsms(const QString& account, const QString& password, const QString& receivers,
                                 const QString& content, const QString&, const QString&)
{
    return post(QStringLiteral("send"), {{QStringLiteral("account"), account},
                                         {QStringLiteral("password"), password},
                                         {QStringLiteral("mobiles"), receivers},
                                         {QStringLiteral("content"), content}});
}

GatewayReply SmsGateway::Remoney(const QString& account, const QString& password)
{
    return post(QStringLiteral("balance"),
                {{QStringLiteral("account"), account}, {QStringLiteral("password"), password}});
}

GatewayReply SmsGateway::Editpwd(const QString& account, const QString& oldPassword, const QString& newPassword)
{
    return post(QStringLiteral("password"), {{QStringLiteral("account"), account},
                                             {QStringLiteral("password"), oldPassword},
                                             {QStringLiteral("newpassword"), newPassword}});
}

GatewayReply SmsGateway::post(const QString& path, const QList<QPair<QString, QString>>& form)
{
    if (const auto refusal = addressRefusal(m_address))
        return {GatewayReply::Status::Refused, *refusal};
    // Checked after the address, so a bad address reports its own reason even while another call
    // runs.
    if (g_callRunning)
        return {GatewayReply::Status::Refused, QStringLiteral("上一次短信网关请求尚未完成，请稍候再试。")};
    g_callRunning = true;

    QString base = m_address;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QNetworkRequest request(QUrl(base + QLatin1Char('/') + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
    // A redirect could carry the form elsewhere, to plain HTTP even: none are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = m_network->post(request, formBody(form));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // timedOut is set before aborting, so the cancelled error this abort causes counts as
        // NoAnswer rather than Cancelled.
        timedOut = true;
        reply->abort();
    });
    timer.start(m_timeout);
    // The watcher gets the reply before the wait; if the reply is already finished, for example
    // aborted by the watcher, the loop is skipped, since the finished signal it waits for has
    // already been sent.
    if (m_watcher)
        m_watcher(reply);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    g_callRunning = false;

    GatewayReply result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A cancel not caused by the timer means an abort from outside, that is the watcher's cancel
    // button; every other error, and any status outside 200 to 299, is NoAnswer.
    if (reply->error() == QNetworkReply::OperationCanceledError && !timedOut)
        result.status = GatewayReply::Status::Cancelled;
    else if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        result.status = GatewayReply::Status::NoAnswer;
    else {
        result.status = GatewayReply::Status::Answered;
        result.text = QString::fromUtf8(reply->readAll()).trimmed();
    }
    // deleteLater frees the reply once control is back in an event loop instead of inside this
    // call.
    reply->deleteLater();
    return result;
}

} // namespace qm
