#pragma once

#include <QString>

// Every text `quillon` writes of its own (English only). The separator " · "
// is a space, U+00B7 MIDDLE DOT and a space.
namespace QuillonCLIText {

// The eight-line usage text, without a final line feed.
QString usage();

// "quillon v1.0.0 (100) (Brimstead Headless Tor Control CLI)" for a
// detailed display of "v1.0.0 (100)".
QString versionLine(const QString &detailedDisplay);

// "CONNECTED (<progress>%, <circuits> circuit(s))" or "IDLE".
QString statusState(bool running, qint64 progress, qint64 builtCircuits);
QString statusSummary(const QString &state, const QString &exitCountryCode, qint64 socksPort, qint64 controlPort);

QString newIdentitySummary(qint64 controlPort);
QString daemonNotReachable(qint64 controlPort, const QString &errorDescription);

QString verifySummary(const QString &exitIP, bool isUsingTor, bool dnsLeakSuspected);

QString countryUsage();
QString countrySummary(const QString &code, const QString &englishName, bool appliedLive);

QString unknownCommand(const QString &lowercasedCommand);

// A port of the settings file (e.g. "Control") outside the range tor accepts.
QString invalidStoredPort(const QString &name, qint64 port, const QString &settingsPath);

} // namespace QuillonCLIText
