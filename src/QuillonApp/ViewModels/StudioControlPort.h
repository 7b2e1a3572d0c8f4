#pragma once

#include "QuillonCore/Engine/TorControlClient.h"
#include "QuillonCore/Engine/TorControlProtocol.h"
#include "QuillonCore/Models/TorCircuit.h"
#include "QuillonCore/Models/TorStream.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

// The view model's road to tor's control port, shaped like TorControlClient (see there for what
// each call sends, returns and throws). Calls run one whole exchange at a time in call order.
// Production: StudioControlPortAdapter.
class StudioControlPort
{
public:
    using TrafficCounters = TorControlClient::TrafficCounters;

    virtual ~StudioControlPort() = default;

    virtual bool isReady() const = 0;
    // Attaches as the daemon's owner: once attached, tor ends when this connection closes.
    virtual QCoro::Task<> connect(int port, QString cookieFile, double timeoutSeconds) = 0;
    // Closes the connection at once; pending calls fail. An owned daemon ends with it: stop the
    // daemon first where its end must not count as unexpected.
    virtual void disconnect() = 0;

    virtual QCoro::Task<std::optional<TorControlProtocol::BootstrapStatus>> fetchBootstrapStatus() = 0;
    virtual QCoro::Task<QList<TorCircuit>> fetchCircuits() = 0;
    virtual QCoro::Task<QList<TorStream>> fetchStreams() = 0;
    virtual QCoro::Task<TrafficCounters> fetchTrafficCounters() = 0;
    virtual QCoro::Task<> signalNewIdentity() = 0;
    virtual QCoro::Task<> setExitCountry(QString code, bool strictNodes) = 0;
    // GETINFO ns/id/<fingerprint>: the relay's IPv4 address.
    virtual QCoro::Task<std::optional<QString>> fetchRelayAddress(QString fingerprint) = 0;
    // GETINFO ip-to-country/<address>: the code as tor reports it ("de", "??").
    virtual QCoro::Task<std::optional<QString>> fetchCountryCode(QString address) = 0;
};
