#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace qm::test {

// A messaging provider on this computer: answers every POST with the next
// text of `answers` (then `defaultAnswer`) and keeps what it was sent.
class FakeProvider : public QObject {
public:
    struct Request {
        QByteArray target;               // the request line's path and query, as sent
        QString path;                    // "/send", "/balance", "/password"
        QByteArray contentType;
        QMap<QString, QString> form;     // the decoded body
        QByteArray raw;                  // headers and body as received
    };

    FakeProvider();
    // The address to store as the gateway: "http://127.0.0.1:<port>".
    QString address() const;

    QList<Request> requests;
    QStringList answers;
    QString defaultAnswer = QStringLiteral("0");
    int httpStatus = 200;
    bool silent = false; // takes the request and never answers

private:
    QTcpServer m_server;
};

} // namespace qm::test
