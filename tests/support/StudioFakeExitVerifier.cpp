/*
 * Records each check and answers it from results, whose fallback is set in the constructor.
 * roadClosed() fails the checks held in flight with a network failure.
 */
#include "StudioFakeExitVerifier.h"

#include <QDateTime>

StudioFakeExitVerifier::StudioFakeExitVerifier()
    : results(TorLeakCheckResult(true, QStringLiteral("203.0.113.7"), std::nullopt, false,
                                 QDateTime::fromSecsSinceEpoch(1740830400, Qt::UTC),
                                 QStringLiteral("Verified Tor Exit via SOCKS5h (0x03). Remote DNS active — zero local DNS leak.")))
{
}

QCoro::Task<TorLeakCheckResult> StudioFakeExitVerifier::verifyExitIP(TorExitIPVerifier::Check check)
{
    // Every call is recorded before its answer is played, even when the answer is an error.
    checks.append(check);
    return results.play();
}

void StudioFakeExitVerifier::roadClosed()
{
    results.failWaiting(TorExitVerifierError::networkFailure(QStringLiteral("Connection closed")));
}
