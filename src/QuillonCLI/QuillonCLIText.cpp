/*
 * Builds each line of English text the CLI prints by joining fixed text with the values passed in,
 * with no escaping or checking. The status and verify summaries separate their fields with kDot.
 * The banner and the NEWNYM summary set off their closing phrase with kDash. Only
 * invalidStoredPort reads anything beyond its arguments.
 */
#include "QuillonCLI/QuillonCLIText.h"

#include "QuillonCore/Engine/TorConfigGenerator.h"

#include <QStringList>

namespace {
// kDot is shared by statusSummary and verifySummary, and kDash by the usage banner and
// newIdentitySummary.
const QString kDot = QStringLiteral(" \u00B7 ");
const QString kDash = QStringLiteral("\u2014");
} // namespace

namespace QuillonCLIText {

QString usage()
{
    // The lines are joined with "\n" only, so there is no final line feed; the empty QString()
    // gives the blank line after the banner.
    return QStringList{
        QStringLiteral("Quillon CLI (quillon) ") + kDash + QStringLiteral(" Headless Tor ControlPort & Exit IP CLI"),
        QString(),
        QStringLiteral("USAGE:"),
        QStringLiteral("  quillon status [--json]"),
        QStringLiteral("  quillon newnym [--json]"),
        QStringLiteral("  quillon verify [--json]"),
        QStringLiteral("  quillon country <AUTO|DE|NL|CH|US|...> [--strict] [--json]"),
        QStringLiteral("  quillon --version"),
    }.join(QLatin1Char('\n'));
}

QString versionLine(const QString &detailedDisplay)
{
    return QStringLiteral("quillon ") + detailedDisplay + QStringLiteral(" (Brimstead Headless Tor Control CLI)");
}

QString statusState(bool running, qint64 progress, qint64 builtCircuits)
{
    // A stopped daemon reads IDLE, and its progress and circuit counts are ignored.
    if (!running)
        return QStringLiteral("IDLE");
    return QStringLiteral("CONNECTED (") + QString::number(progress) + QStringLiteral("%, ") + QString::number(builtCircuits)
           + QStringLiteral(" circuit(s))");
}

QString statusSummary(const QString &state, const QString &exitCountryCode, qint64 socksPort, qint64 controlPort)
{
    // For example, state "IDLE", code "DE" and ports 9050 and 9051 give "Quillon: IDLE · Exit=DE ·
    // SOCKS: 9050 · Control: 9051".
    return QStringLiteral("Quillon: ") + state + kDot + QStringLiteral("Exit=") + exitCountryCode + kDot + QStringLiteral("SOCKS: ")
           + QString::number(socksPort) + kDot + QStringLiteral("Control: ") + QString::number(controlPort);
}

QString newIdentitySummary(qint64 controlPort)
{
    return QStringLiteral("Sent SIGNAL NEWNYM to Tor ControlPort 127.0.0.1:") + QString::number(controlPort) + QLatin1Char(' ') + kDash
           + QStringLiteral(" fresh circuit requested.");
}

QString daemonNotReachable(qint64 controlPort, const QString &errorDescription)
{
    return QStringLiteral("Tor daemon is not reachable on 127.0.0.1:") + QString::number(controlPort) + QStringLiteral(" (")
           + errorDescription + QStringLiteral(").");
}

QString verifySummary(const QString &exitIP, bool isUsingTor, bool dnsLeakSuspected)
{
    // Each flag becomes a word: isUsingTor true gives "Tor=YES", and dnsLeakSuspected false gives
    // "DNSLeak=CLEAN".
    return QStringLiteral("Exit IP ") + exitIP + kDot + QStringLiteral("Tor=") + (isUsingTor ? QStringLiteral("YES") : QStringLiteral("NO"))
           + kDot + QStringLiteral("DNSLeak=") + (dnsLeakSuspected ? QStringLiteral("SUSPECTED") : QStringLiteral("CLEAN"));
}

QString countryUsage()
{
    return QStringLiteral("Usage: quillon country <AUTO|DE|NL|CH|US|...> [--strict] [--json]");
}

QString countrySummary(const QString &code, const QString &englishName, bool appliedLive)
{
    // "[applied live]" appears only when appliedLive is set. For example, "DE", "Germany", true
    // gives "Tor exit country set to DE (Germany) [applied live]."
    return QStringLiteral("Tor exit country set to ") + code + QStringLiteral(" (") + englishName + QLatin1Char(')')
           + (appliedLive ? QStringLiteral(" [applied live]") : QString()) + QLatin1Char('.');
}

QString unknownCommand(const QString &lowercasedCommand)
{
    return QStringLiteral("Unknown command '") + lowercasedCommand + QStringLiteral("'. Run `quillon --help`.");
}

QString invalidStoredPort(const QString &name, qint64 port, const QString &settingsPath)
{
    // The bounds are asked of TorConfigGenerator on each call, so the message quotes whatever
    // range validPortRange() reports.
    const TorConfigGenerator::PortRange range = TorConfigGenerator::validPortRange();
    return QStringLiteral("The settings file ") + settingsPath + QStringLiteral(" holds an invalid ") + name
           + QStringLiteral(" port (") + QString::number(port) + QStringLiteral("). Ports must be between ")
           + QString::number(range.lowerBound) + QStringLiteral(" and ") + QString::number(range.upperBound)
           + QLatin1Char('.');
}

} // namespace QuillonCLIText
