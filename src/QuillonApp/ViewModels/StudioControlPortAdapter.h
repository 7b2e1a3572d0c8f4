#pragma once

#include "QuillonApp/ViewModels/StudioControlPort.h"
#include "QuillonCore/Engine/TorControlClient.h"

// StudioControlPort over a TorControlClient of its own. Its connection owns the daemon
// (TorControlClient::Ownership::owned): tor ends the moment it closes, so a Quillon that is
// killed takes its tor along at once and leaves the ports free for the next launch.
class StudioControlPortAdapter final : public StudioControlPort
{
public:
    StudioControlPortAdapter();
    // Closes the connection; calls still pending fail.
    ~StudioControlPortAdapter() override;

    TorControlClient &client() { return m_client; }

    bool isReady() const override;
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
    TorControlClient m_client;
};
