#pragma once

#include <QDateTime>

// The suite's freshness rule, shared by every live record and the telemetry bus.
namespace TaviSuiteFreshness {

// pid > 0 and signal 0 is delivered, or refused only for lack of permission.
bool isPIDAlive(qint32 pid);

// |timestamp - now| <= maxAgeSeconds and the sender is alive.
bool isFresh(const QDateTime &timestamp, qint32 senderPID, const QDateTime &now, double maxAgeSeconds);

} // namespace TaviSuiteFreshness
