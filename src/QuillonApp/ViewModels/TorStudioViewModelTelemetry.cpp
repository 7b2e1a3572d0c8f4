// Telemetry polling, the live tile and the session counters.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include "QuillonCore/Models/TorExitCountry.h"
#include "TaviKit/Suite/TaviLiveActivityTile.h"
#include "TaviKit/Suite/TaviSuiteApp.h"
#include "TaviKit/Utilities/TaviAppLogger.h"
#include "TaviKit/Utilities/TaviByteFormatter.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace {

constexpr double kPollIntervalSeconds = 1.5;
// Attaching again after the control connection was lost: the pause after a failed try, doubled
// after each further one up to the longest.
constexpr double kReattachFirstPauseSeconds = 0.3;
constexpr double kReattachLongestPauseSeconds = 2.4;
// A shorter time between two samples is counted as this long.
constexpr double kShortestRateIntervalSeconds = 0.25;
constexpr qsizetype kTrafficHistoryLength = 60;
// A relay whose country is not known is asked again after this pause, doubled after each
// further unknown answer up to the longest.
constexpr double kHopCountryFirstRetrySeconds = 3.0;
constexpr double kHopCountryLongestRetrySeconds = 300.0;

// Bytes per second from the growth of a counter; a counter that went down (a restarted daemon,
// the zeros of a refused request) gives 0.
double rate(quint64 current, quint64 previous, double intervalSeconds)
{
    const quint64 grown = current >= previous ? current - previous : 0;
    return double(grown) / intervalSeconds;
}

} // namespace

// MARK: - Polling

void TorStudioViewModel::startTelemetryPolling()
{
    const StudioCancellation cancellation = renewCancellation(m_pollingCancellation);
    runTelemetryPolling(connectionTask(cancellation));
}

QCoro::Task<> TorStudioViewModel::runTelemetryPolling(StudioTask task)
{
    // Ends once cancelled, with the view model, with the connection, or when the state is no
    // longer active at the top of a round.
    double reattachPause = kReattachFirstPauseSeconds;
    while (!task.stale() && m_connectionState.isActive()) {
        // While tor runs, a lost control connection is attached again (SAFECOOKIE, as at first),
        // and the exit tor applies is made the saved one again.
        if (!isControlAttached()) {
            // Gone: the kill switch tells.
            if (!m_daemonSupervisor.isRunning())
                co_return;
            const bool attached = co_await attachControl(task);
            if (task.stale())
                co_return;
            if (!attached) {
                co_await task.sleep(reattachPause);
                reattachPause = std::min(reattachPause * 2, kReattachLongestPauseSeconds);
                continue;
            }
            reattachPause = kReattachFirstPauseSeconds;
        }
        if (!m_daemonExitChoice) {
            co_await applyExitChoiceToDaemon(task, true);
            if (task.stale())
                co_return;
        }
        if (!co_await pollTelemetryAndPublishTile(task))
            co_return;
        co_await task.sleep(kPollIntervalSeconds);
    }
}

QCoro::Task<bool> TorStudioViewModel::pollTelemetryAndPublishTile(StudioTask task)
{
    co_await pollControlTelemetryOnce(task);
    if (task.stale())
        co_return false;
    publishLiveTile();
    co_return true;
}

QCoro::Task<> TorStudioViewModel::pollControlTelemetryOnce(StudioTask task)
{
    // The three requests go out together; the control port answers them in turn.
    QCoro::Task<QList<TorCircuit>> circuitsRequest = m_controlPort.fetchCircuits();
    QCoro::Task<QList<TorStream>> streamsRequest = m_controlPort.fetchStreams();
    QCoro::Task<StudioControlPort::TrafficCounters> countersRequest = m_controlPort.fetchTrafficCounters();

    // Every request is waited for; the first failure in this order is the one reported.
    const StudioOutcome<QList<TorCircuit>> circuitsAnswer = co_await studioOutcomeOf(std::move(circuitsRequest));
    const StudioOutcome<QList<TorStream>> streamsAnswer = co_await studioOutcomeOf(std::move(streamsRequest));
    const StudioOutcome<StudioControlPort::TrafficCounters> countersAnswer =
        co_await studioOutcomeOf(std::move(countersRequest));
    if (task.stale())
        co_return;
    if (const std::exception_ptr failure = circuitsAnswer.failure  ? circuitsAnswer.failure
                                           : streamsAnswer.failure ? streamsAnswer.failure
                                                                   : countersAnswer.failure) {
        m_logger->debug(QStringLiteral("Telemetry poll skipped: ") + errorDescription(failure), QStringLiteral("telemetry"));
        co_return;
    }
    const QList<TorCircuit> &circuits = *circuitsAnswer.value;
    const QList<TorStream> &streams = *streamsAnswer.value;
    const StudioControlPort::TrafficCounters &counters = *countersAnswer.value;

    setCircuits(circuits);
    setStreams(streams);
    if (m_selectedCircuitID) {
        const QString selected = *m_selectedCircuitID;
        const bool stillListed =
            std::any_of(circuits.cbegin(), circuits.cend(), [&selected](const TorCircuit &c) { return c.id == selected; });
        if (!stillListed)
            setSelectedCircuitID(std::nullopt);
    }

    const QDateTime pollTime = m_clock.now();
    double download = 0;
    double upload = 0;
    if (m_lastTrafficTimestamp) {
        const double elapsed = double(m_lastTrafficTimestamp->msecsTo(pollTime)) / 1000.0;
        const double interval = std::max(elapsed, kShortestRateIntervalSeconds);
        download = rate(counters.read, m_lastTrafficRead, interval);
        upload = rate(counters.written, m_lastTrafficWritten, interval);
    }
    m_lastTrafficRead = counters.read;
    m_lastTrafficWritten = counters.written;
    m_lastTrafficTimestamp = pollTime;

    const TorTrafficSnapshot snapshot(counters.read, counters.written, download, upload, pollTime);
    setTrafficSnapshot(snapshot);
    QList<TorTrafficSnapshot> history = m_trafficHistory;
    history.append(snapshot);
    if (history.size() > kTrafficHistoryLength)
        history.remove(0, history.size() - kTrafficHistoryLength);
    setTrafficHistory(history);

    resolveNewHopCountries(circuits);
}

// MARK: - Relay countries

void TorStudioViewModel::resolveNewHopCountries(const QList<TorCircuit> &circuits)
{
    const QDateTime now = m_clock.now();
    for (const TorCircuit &circuit : circuits) {
        for (const TorRelayHop &hop : circuit.hops) {
            if (hop.fingerprint.isEmpty())
                continue;
            if (m_hopCountryLookups.contains(hop.fingerprint)) {
                const auto retry = m_hopCountryRetries.find(hop.fingerprint);
                if (retry == m_hopCountryRetries.end() || !retry->due || *retry->due > now)
                    continue;
                retry->due.reset();
            }
            m_hopCountryLookups.insert(hop.fingerprint);
            resolveHopCountry(connectionTask(), hop.fingerprint);
        }
    }
}

QCoro::Task<> TorStudioViewModel::resolveHopCountry(StudioTask task, QString fingerprint)
{
    std::optional<QString> code;
    try {
        const std::optional<QString> address = co_await m_controlPort.fetchRelayAddress(fingerprint);
        if (!task.stale() && address)
            code = co_await m_controlPort.fetchCountryCode(*address);
    } catch (...) {
        // No answer: the relay's country stays unknown.
        code.reset();
    }
    if (task.stale()) {
        // A lookup cut off by the end of its connection is made again on the next one.
        if (task.viewModel()) {
            m_hopCountryLookups.remove(fingerprint);
            m_hopCountryRetries.remove(fingerprint);
        }
        co_return;
    }
    const QString shown = StudioHopCountry::fromCode(code.value_or(QString())).code;
    if (shown == StudioHopCountry::unknownCode) {
        HopCountryRetry &retry = m_hopCountryRetries[fingerprint];
        retry.pauseSeconds = retry.pauseSeconds > 0
            ? std::min(retry.pauseSeconds * 2, kHopCountryLongestRetrySeconds)
            : kHopCountryFirstRetrySeconds;
        retry.due = m_clock.now().addMSecs(qint64(retry.pauseSeconds * 1000));
    } else {
        m_hopCountryRetries.remove(fingerprint);
    }
    StudioHopCountry::Map countries = m_hopCountries;
    countries.insert(fingerprint, code.value_or(StudioHopCountry::unknownCode));
    setHopCountries(countries);
}

// MARK: - Live tile

void TorStudioViewModel::publishLiveTile()
{
    if (m_isShutDown)
        return;

    // The exit tor applies: while a switch is on its way, the one it had ("…" while unknown).
    const std::optional<QString> exitCode = shownExitCountryCode();
    const TorExitCountry country = TorExitCountry::find(exitCode.value_or(QString()));
    const QString flagAndCode = exitCode ? country.flag + QLatin1Char(' ') + country.code : QStringLiteral("\u2026");
    const QString shield = QStringLiteral("shield.lefthalf.filled");

    std::optional<TaviLiveActivityTile> tile;
    switch (m_connectionState.kind()) {
    case TorConnectionState::stopped:
    case TorConnectionState::missingBinary:
        m_telemetryBus.clearLiveTile(TaviSuiteApp::quillon);
        return;
    case TorConnectionState::bootstrapping: {
        const int progress = m_connectionState.progress();
        tile.emplace(TaviSuiteApp::quillon, m_clock.now(), qint32(QCoreApplication::applicationPid()),
                     QStringLiteral("Tor Connecting"), QStringLiteral("Tor Bağlanıyor"),
                     QString::number(progress) + QLatin1Char('%'), flagAndCode, double(progress) / 100.0, shield,
                     TaviLiveActivityTile::Tone::active, 72);
        break;
    }
    case TorConnectionState::error:
        tile.emplace(TaviSuiteApp::quillon, m_clock.now(), qint32(QCoreApplication::applicationPid()),
                     QStringLiteral("Tor Shield Alert"), QStringLiteral("Tor Kalkan Uyarısı"),
                     t(QStringLiteral("Dropped"), QStringLiteral("Kesildi")),
                     t(QStringLiteral("Check Quillon"), QStringLiteral("Quillon'u kontrol et")), std::nullopt,
                     QStringLiteral("exclamationmark.shield.fill"), TaviLiveActivityTile::Tone::danger, 85);
        break;
    case TorConnectionState::connected:
    case TorConnectionState::reconnecting: {
        const QString middleDot = QStringLiteral(" \u00B7 ");
        const QString rateText =
            TaviByteFormatter::formatRate(m_trafficSnapshot.downloadBytesPerSec() + m_trafficSnapshot.uploadBytesPerSec());
        const std::optional<TorCircuit> featured = featuredCircuit();
        const qsizetype hops = featured ? featured->hops.size() : 3;
        const QString exit = m_leakCheckResult ? m_leakCheckResult->exitIP()
                                               : QStringLiteral("SOCKS ") + StudioPorts::colonPort(shownPorts().socksPort);
        // A check that found the traffic outside Tor is no success.
        const bool notTor = m_leakCheckResult && !m_leakCheckResult->isUsingTor();
        tile.emplace(TaviSuiteApp::quillon, m_clock.now(), qint32(QCoreApplication::applicationPid()),
                     QStringLiteral("Tor Onion Tunnel"), QStringLiteral("Tor Onion Tüneli"),
                     flagAndCode + middleDot + rateText, QString::number(hops) + QStringLiteral(" hops") + middleDot + exit,
                     std::nullopt, shield, notTor ? TaviLiveActivityTile::Tone::warning : TaviLiveActivityTile::Tone::success,
                     74);
        break;
    }
    }
    if (tile)
        m_telemetryBus.publishLiveTile(*tile, true);
}

// MARK: - Session counters

void TorStudioViewModel::resetSessionCounters()
{
    m_lastTrafficRead = 0;
    m_lastTrafficWritten = 0;
    m_lastTrafficTimestamp.reset();
    setTrafficSnapshot(TorTrafficSnapshot(0, 0, 0, 0, m_clock.now()));
    setTrafficHistory({});
}
