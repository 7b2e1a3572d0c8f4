#pragma once

#include "StudioFakeScript.h"

#include "QuillonApp/ViewModels/StudioControlPort.h"

#include <QStringList>

// A recording control port: every call is logged in `calls` ("connect 9151 <cookie> 3",
// "fetchCircuits", "setExitCountry DE 1", "fetchRelayAddress $FP", ...) and answered by its
// script. disconnect() fails the calls held in flight, as the real client does. Defaults: connect succeeds (and makes it ready), fetches return nothing or empty
// values, commands succeed. For the real protocol use TorControlClient against
// TorEngineScriptedControlPort instead.
class StudioFakeControlPort final : public StudioControlPort
{
public:
    StudioFakeControlPort();

    QStringList calls;
    int disconnects = 0;
    bool ready = false;

    StudioFakeScript<StudioFakeDone> connects;
    StudioFakeScript<std::optional<TorControlProtocol::BootstrapStatus>> bootstrapStatuses;
    StudioFakeScript<QList<TorCircuit>> circuits;
    StudioFakeScript<QList<TorStream>> streams;
    StudioFakeScript<TrafficCounters> trafficCounters;
    StudioFakeScript<StudioFakeDone> newIdentities;
    StudioFakeScript<StudioFakeDone> exitCountries;
    StudioFakeScript<std::optional<QString>> relayAddresses;
    StudioFakeScript<std::optional<QString>> countryCodes;

    bool isReady() const override { return ready; }
    QCoro::Task<> connect(int port, QString cookieFile, double timeoutSeconds) override;
    void disconnect() override;
    QCoro::Task<std::optional<TorControlProtocol::BootstrapStatus>> fetchBootstrapStatus() override;
    QCoro::Task<QList<TorCircuit>> fetchCircuits() override;
    QCoro::Task<QList<TorStream>> fetchStreams() override;
    QCoro::Task<TrafficCounters> fetchTrafficCounters() override;
    QCoro::Task<> signalNewIdentity() override;
    QCoro::Task<> setExitCountry(QString code, bool strictNodes) override;
    QCoro::Task<std::optional<QString>> fetchRelayAddress(QString fingerprint) override;
    QCoro::Task<std::optional<QString>> fetchCountryCode(QString address) override;

private:
    QCoro::Task<> attach(QCoro::Task<StudioFakeDone> step);
    static QCoro::Task<> done(QCoro::Task<StudioFakeDone> step);
};
