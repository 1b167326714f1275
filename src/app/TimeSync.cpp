#include "app/TimeSync.h"

#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <ctime>

namespace qm {

std::optional<QDateTime> FetchNetworkTime(const QString& host, quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(host.trimmed(), port);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    QByteArray data;
    while (data.size() < 4 && socket.waitForReadyRead(timeoutMs))
        data += socket.readAll();
    if (data.size() < 4)
        return std::nullopt;
    const quint32 since1900 = qFromBigEndian<quint32>(data.constData());
    // 2 208 988 800 seconds lie between 1900-01-01 and 1970-01-01.
    const qint64 unixSeconds = qint64(since1900) - 2208988800LL;
    return QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC);
}

bool SetSystemClock(const QDateTime& utc)
{
    timespec ts{};
    ts.tv_sec = time_t(utc.toSecsSinceEpoch());
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

void StartClockSync(const QString& host)
{
    QThread* thread = QThread::create([host] {
        if (const auto now = FetchNetworkTime(host))
            SetSystemClock(*now);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace qm
