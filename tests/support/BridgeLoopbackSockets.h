#pragma once

#include <QByteArray>

#include <chrono>
#include <cstdint>

// Small blocking socket helpers for the bridge's loopback tests and fakes.
// Every call gives up after a generous limit instead of hanging a test.
namespace BridgeLoopbackSockets {

inline constexpr std::chrono::milliseconds defaultLimit{15000};

// A listening socket on 127.0.0.1 at a free port; returns the descriptor.
int listenOnLoopback(std::uint16_t *port);
// A free port on 127.0.0.1 (bound once, then released).
std::uint16_t freePort();
// Connects to 127.0.0.1:port; -1 on failure.
int connectToLoopback(std::uint16_t port);
int connectTo(const char *address, std::uint16_t port);

bool sendAll(int fd, const QByteArray &bytes);
// Reads exactly `size` bytes; fewer when the peer ends or the limit passes.
QByteArray readExactly(int fd, int size, std::chrono::milliseconds limit = defaultLimit);
// Reads until the peer ends its side (or the limit passes).
QByteArray readUntilEnd(int fd, std::chrono::milliseconds limit = defaultLimit);
// Reads until `marker` has arrived; returns everything read.
QByteArray readUntil(int fd, const QByteArray &marker, std::chrono::milliseconds limit = defaultLimit);
void shutdownWrite(int fd);
void closeSocket(int fd);

} // namespace BridgeLoopbackSockets
