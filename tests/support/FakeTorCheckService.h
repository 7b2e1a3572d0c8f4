#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

// A loopback stand-in for the Tor check service: answers every HTTP request
// with the configured status and body, and records the request heads. It also
// answers absolute-form requests, so it can stand where an HTTP proxy is
// expected for http:// URLs.
class FakeTorCheckService : public QTcpServer
{
    Q_OBJECT
public:
    explicit FakeTorCheckService(QObject *parent = nullptr);

    bool start(); // on 127.0.0.1, a free port
    QString endpoint() const; // http://127.0.0.1:PORT/api/ip

    int status = 200;
    QByteArray body = R"({"IsTor":true,"IP":"203.0.113.9"})";
    QList<QByteArray> requestHeads;

private:
    void answer();
};
