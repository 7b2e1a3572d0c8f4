// The exit check: the exit IP and DNS verification of the connection and its verdict.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include <algorithm>
#include <exception>

// MARK: - Exit check

void TorStudioViewModel::runLeakCheck(bool silent)
{
    // A silent call returns here without a word, as the one at the end of a live exit switch does;
    // only a check the user started warns that Tor is not connected.
    if (!isConnected()) {
        if (!silent)
            showToast(QStringLiteral("Connect to Tor before running an exit IP & DNS check."),
                      QStringLiteral("Çıkış IP ve DNS kontrolü için önce Tor'a bağlanın."), true);
        return;
    }
    // Drops the count of checks that belong to an earlier connection before this one is counted,
    // so those checks cannot keep the spinner on.
    forgetExitChecksOfEarlierConnections();
    ++m_runningExitChecks;
    setIsCheckingLeak(true);

    const StudioPorts ports = shownPorts();
    TorExitIPVerifier::Check check;
    check.socksPort = int(ports.socksPort);
    check.httpBridgePort = int(ports.httpBridgePort);
    check.useHTTPBridge = m_isHTTPBridgeRunning;
    check.expectedCountryCode = m_settings.exitCountryCode;
    check.language = m_language;
    // Each check takes the next number from m_exitChecks; runExitCheck hands it to finish, so an
    // answer older than one already shown lands nothing.
    runExitCheck(connectionTask(), check, silent, m_exitChecks.start());
}

QCoro::Task<> TorStudioViewModel::runExitCheck(StudioTask task, TorExitIPVerifier::Check check, bool silent,
                                               quint64 checkNumber)
{
    QCoro::Task<TorLeakCheckResult> verification = m_exitVerifier.verifyExitIP(check);
    const StudioOutcome<TorLeakCheckResult> outcome = co_await studioOutcomeOf(std::move(verification));
    const std::optional<TorLeakCheckResult> &result = outcome.value;
    const std::exception_ptr &failure = outcome.failure;
    // The stale branch returns before the decrement below: the count was already zeroed for the
    // new connection, and this check must not lower it again.
    if (task.stale()) {
        // The connection it checked has ended: it lands nothing, and stops counting as running.
        if (task.viewModel())
            forgetExitChecksOfEarlierConnections();
        co_return;
    }
    // Clamped at zero, so a count that was reset while this check ran never goes negative.
    m_runningExitChecks = std::max(0, m_runningExitChecks - 1);
    // Out of date once a newer check has answered.
    if (m_exitChecks.finish(checkNumber)) {
        if (result) {
            setLeakCheckResult(result);
            publishLiveTile();
            if (!silent) {
                if (result->isUsingTor())
                    showToast(QStringLiteral("Verified Tor Exit IP: ") + result->exitIP(),
                              QStringLiteral("Doğrulanan Tor Çıkış IP'si: ") + result->exitIP(), false);
                else
                    showToast(QStringLiteral("Warning: Traffic did not exit via Tor!"),
                              QStringLiteral("Uyarı: Trafik Tor üzerinden çıkmıyor!"), true);
            }
        } else if (!silent) {
            showToast(errorDescription(failure), true);
        }
    }
    // The spinner stays on while other checks run: with two running, the first to answer leaves
    // one and the flag stays true.
    setIsCheckingLeak(m_runningExitChecks > 0);
}

void TorStudioViewModel::forgetExitChecksOfEarlierConnections()
{
    // The reset happens once per connection generation; later calls in the same generation leave
    // the running count alone.
    if (m_exitCheckGeneration == m_connectionGeneration)
        return;
    m_exitCheckGeneration = m_connectionGeneration;
    m_runningExitChecks = 0;
    setIsCheckingLeak(false);
}
