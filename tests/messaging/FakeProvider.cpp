#include "FakeProvider.h"

#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace qm::test {

namespace {

QString decode(QByteArray part)
{
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

} // namespace

FakeProvider::FakeProvider()
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qsizetype length = 0;
                for (const QByteArray& line : buffer->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (buffer->size() < end + 4 + length)
                    return;
                Request r;
                r.raw = *buffer;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                r.target = lines.value(0).split(' ').value(1);
                r.path = QString::fromLatin1(r.target.split('?').value(0));
                for (const QByteArray& line : lines)
                    if (line.toLower().startsWith("content-type:"))
                        r.contentType = line.mid(13).trimmed();
                for (const QByteArray& pair : buffer->mid(end + 4, length).split('&')) {
                    const qsizetype eq = pair.indexOf('=');
                    if (eq > 0)
                        r.form.insert(decode(pair.left(eq)), decode(pair.mid(eq + 1)));
                }
                requests.append(r);
                buffer->clear();
                if (silent)
                    return;
                const QByteArray body = (answers.isEmpty() ? defaultAnswer : answers.takeFirst()).toUtf8();
                socket->write("HTTP/1.1 " + QByteArray::number(httpStatus) +
                              " X\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    });
}

QString FakeProvider::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

} // namespace qm::test
