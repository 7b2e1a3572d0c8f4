#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

// A real SOCKS5 server (Debian's danted) on a free loopback port, without
// authentication, that only lets clients on 127.0.0.0/8 reach 127.0.0.0/8.
// Its configuration lives in a temporary folder; the destructor stops it.
class Socks5DantedServer
{
public:
    Socks5DantedServer();
    ~Socks5DantedServer();

    // False when danted is missing or did not start listening.
    bool start();
    std::uint16_t port() const { return m_port; }
    QString log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    std::uint16_t m_port = 0;
};
