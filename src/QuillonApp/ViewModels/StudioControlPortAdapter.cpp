/*
 * Forwards each StudioControlPort call to the TorControlClient it owns. It returns the client's
 * own task, so the client's results, exceptions and call order reach the caller as they are.
 */
#include "QuillonApp/ViewModels/StudioControlPortAdapter.h"

StudioControlPortAdapter::StudioControlPortAdapter() = default;

StudioControlPortAdapter::~StudioControlPortAdapter()
{
    // Closing here makes an owned daemon end together with the adapter.
    m_client.disconnect();
}

bool StudioControlPortAdapter::isReady() const
{
    return m_client.isReady();
}

QCoro::Task<> StudioControlPortAdapter::connect(int port, QString cookieFile, double timeoutSeconds)
{
    // The ownership is fixed here; callers of the interface cannot choose it.
    return m_client.connect(port, std::move(cookieFile), timeoutSeconds, TorControlClient::Ownership::owned);
}

void StudioControlPortAdapter::disconnect()
{
    m_client.disconnect();
}

QCoro::Task<std::optional<TorControlProtocol::BootstrapStatus>> StudioControlPortAdapter::fetchBootstrapStatus()
{
    // This is not a coroutine: it hands back the client's task, so awaiting it awaits the client's
    // call directly.
    return m_client.fetchBootstrapStatus();
}

QCoro::Task<QList<TorCircuit>> StudioControlPortAdapter::fetchCircuits()
{
    return m_client.fetchCircuits();
}

QCoro::Task<QList<TorStream>> StudioControlPortAdapter::fetchStreams()
{
    return m_client.fetchStreams();
}

QCoro::Task<StudioControlPort::TrafficCounters> StudioControlPortAdapter::fetchTrafficCounters()
{
    return m_client.fetchTrafficCounters();
}

QCoro::Task<> StudioControlPortAdapter::signalNewIdentity()
{
    return m_client.signalNewIdentity();
}

QCoro::Task<> StudioControlPortAdapter::setExitCountry(QString code, bool strictNodes)
{
    return m_client.setExitCountry(std::move(code), strictNodes);
}

QCoro::Task<std::optional<QString>> StudioControlPortAdapter::fetchRelayAddress(QString fingerprint)
{
    return m_client.fetchRelayAddress(std::move(fingerprint));
}

QCoro::Task<std::optional<QString>> StudioControlPortAdapter::fetchCountryCode(QString address)
{
    return m_client.fetchCountryCode(std::move(address));
}
