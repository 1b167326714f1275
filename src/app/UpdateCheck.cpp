#include "app/UpdateCheck.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

namespace qm {

QString GetFileVersion()
{
    QStringList parts = QStringLiteral(QUILLMARK_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QUrl UpdateAddress(const UpdateCheckSettings& settings)
{
    QString server = settings.server;
    if (server.trimmed().isEmpty())
        server = settings.defaultServer;
    server = server.trimmed();
    if (!server.contains(QLatin1String("://")))
        server.prepend(QStringLiteral("http://"));
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    const QString port = settings.port.trimmed();
    server += QLatin1Char(':') + (port.isEmpty() ? QStringLiteral("280") : port) + QLatin1Char('/');
    return QUrl(server + QStringLiteral("Version.ini"));
}

bool IsLatestVersion(const QUrl& address, const QString& localVersion, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(2 * timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        throw std::runtime_error("version check timed out");
    }
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    if (failed)
        throw std::runtime_error("version check failed");
    return body == localVersion;
}

bool InternetReachable(const QString& firstHost, const QString& secondHost, int timeoutMs)
{
    for (const QString& host : {firstHost, secondHost}) {
        if (host.trimmed().isEmpty())
            continue;
        QTcpSocket socket;
        socket.connectToHost(host.trimmed(), 80);
        if (socket.waitForConnected(timeoutMs))
            return true;
    }
    return false;
}

} // namespace qm
