#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Who listens for TCP connections to 127.0.0.1 on a port, read from the kernel's socket tables
// of this process's network namespace (/proc/net/tcp and /proc/net/tcp6). A client that sends a
// secret to a loopback port checks that the listener belongs to its own user first.
namespace TaviLoopbackListeners {

// The uids of the listening sockets in one table that a connection to 127.0.0.1:port can reach:
// bound to 127.0.0.1 or 0.0.0.0 in /proc/net/tcp (ipv6 false), to ::, ::ffff:127.0.0.1 or
// ::ffff:0.0.0.0 in /proc/net/tcp6 (ipv6 true). Lines that do not parse are skipped.
QList<uint> ownersIn(const QByteArray &table, quint16 port, bool ipv6);

// The uids from both tables under `procNet`; nothing when neither table can be read.
std::optional<QList<uint>> owners(quint16 port, const QString &procNet = QStringLiteral("/proc/net"));

} // namespace TaviLoopbackListeners
