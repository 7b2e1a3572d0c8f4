/*
 * Every override appends a readable line to calls and then returns the next scripted result
 * through play(). connect() clears ready and sets it only after the scripted step completes
 * without throwing (attach). Commands whose script yields StudioFakeDone are turned into plain
 * tasks by done(). disconnect() fails the calls held in every script with the same error.
 */
#include "StudioFakeControlPort.h"

StudioFakeControlPort::StudioFakeControlPort() = default;

QCoro::Task<> StudioFakeControlPort::connect(int port, QString cookieFile, double timeoutSeconds)
{
    // A whole-number timeout prints without decimals, for example 3.0 gives "connect 9151 <cookie>
    // 3".
    calls << QStringLiteral("connect %1 %2 %3").arg(port).arg(cookieFile).arg(timeoutSeconds);
    // Cleared before the step runs, so isReady() is false while the connect is in flight.
    ready = false;
    return attach(connects.play());
}

QCoro::Task<> StudioFakeControlPort::attach(QCoro::Task<StudioFakeDone> step)
{
    // If the scripted step throws, the error reaches the caller and ready stays false.
    co_await std::move(step);
    ready = true;
}

QCoro::Task<> StudioFakeControlPort::done(QCoro::Task<StudioFakeDone> step)
{
    // The StudioFakeDone value is dropped, but a scripted error still reaches the caller.
    co_await std::move(step);
}

void StudioFakeControlPort::disconnect()
{
    calls << QStringLiteral("disconnect");
    ++disconnects;
    ready = false;
    // As the real client: every call in flight fails, from the event loop.
    const TorControlClientError cancelled = TorControlClientError::connectionFailed(QStringLiteral("Connection cancelled"));
    // Every script of this class is listed here. A script missing from this list would keep its
    // held calls waiting after a disconnect.
    connects.failWaiting(cancelled);
    bootstrapStatuses.failWaiting(cancelled);
    circuits.failWaiting(cancelled);
    streams.failWaiting(cancelled);
    trafficCounters.failWaiting(cancelled);
    newIdentities.failWaiting(cancelled);
    exitCountries.failWaiting(cancelled);
    relayAddresses.failWaiting(cancelled);
    countryCodes.failWaiting(cancelled);
}

QCoro::Task<std::optional<TorControlProtocol::BootstrapStatus>> StudioFakeControlPort::fetchBootstrapStatus()
{
    calls << QStringLiteral("fetchBootstrapStatus");
    return bootstrapStatuses.play();
}

QCoro::Task<QList<TorCircuit>> StudioFakeControlPort::fetchCircuits()
{
    calls << QStringLiteral("fetchCircuits");
    return circuits.play();
}

QCoro::Task<QList<TorStream>> StudioFakeControlPort::fetchStreams()
{
    calls << QStringLiteral("fetchStreams");
    return streams.play();
}

QCoro::Task<StudioControlPort::TrafficCounters> StudioFakeControlPort::fetchTrafficCounters()
{
    calls << QStringLiteral("fetchTrafficCounters");
    return trafficCounters.play();
}

QCoro::Task<> StudioFakeControlPort::signalNewIdentity()
{
    calls << QStringLiteral("signalNewIdentity");
    return done(newIdentities.play());
}

QCoro::Task<> StudioFakeControlPort::setExitCountry(QString code, bool strictNodes)
{
    // strictNodes is logged as 1 or 0, for example "setExitCountry DE 1".
    calls << QStringLiteral("setExitCountry %1 %2").arg(code).arg(strictNodes ? 1 : 0);
    return done(exitCountries.play());
}

QCoro::Task<std::optional<QString>> StudioFakeControlPort::fetchRelayAddress(QString fingerprint)
{
    calls << QStringLiteral("fetchRelayAddress ") + fingerprint;
    return relayAddresses.play();
}

QCoro::Task<std::optional<QString>> StudioFakeControlPort::fetchCountryCode(QString address)
{
    calls << QStringLiteral("fetchCountryCode ") + address;
    return countryCodes.play();
}
