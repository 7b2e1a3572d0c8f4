/*
 * Serves canned HTTP replies on the loopback interface. Each accepted connection collects bytes
 * until the blank line that ends the request head. It then appends that head to requestHeads,
 * writes one response from the current status and body fields, and closes. Tests can change status
 * or body between requests and read requestHeads afterwards.
 */
#include "FakeTorCheckService.h"

#include <QTcpSocket>

FakeTorCheckService::FakeTorCheckService(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &FakeTorCheckService::answer);
}

bool FakeTorCheckService::start()
{
    // Port 0 lets the system choose a free port; endpoint() reads it back from serverPort(), so it
    // is meaningful only after start() returned true.
    return listen(QHostAddress::LocalHost, 0);
}

QString FakeTorCheckService::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/ip").arg(serverPort());
}

void FakeTorCheckService::answer()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        // Each socket has its own buffer, shared with its lambda, because readyRead may deliver
        // the head in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
            buffer->append(socket->readAll());
            // Bytes after the blank line, such as a request body, are ignored; the recorded head
            // excludes the four terminating bytes.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            requestHeads << buffer->left(end);
            const QByteArray reason = status == 200 ? "OK" : "Error";
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n"
                               "Content-Type: application/json\r\n"
                               "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                               "Connection: close\r\n\r\n" + body;
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }
}
