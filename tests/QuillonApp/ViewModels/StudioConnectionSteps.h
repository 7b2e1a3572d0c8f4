#pragma once

// Steps the connection tests share: a view model over the fixture's fakes that can attach, and a
// connect that ends connected.
#include "StudioViewModelFixture.h"
#include "TaviSuiteTestFiles.h"

#include <QTest>

namespace StudioConnectionSteps {

// "boot:<p>", "connected", "reconnecting", "missing", "error", "stopped".
inline TorConnectionState state(const QString &text)
{
    if (text.startsWith("boot:"))
        return TorConnectionState::makeBootstrapping(text.mid(5).toInt(), "Loading relay descriptors");
    if (text == "connected")
        return TorConnectionState::makeConnected();
    if (text == "reconnecting")
        return TorConnectionState::makeReconnecting();
    if (text == "missing")
        return TorConnectionState::makeMissingBinary();
    if (text == "error")
        return TorConnectionState::makeError("Tor stopped unexpectedly (exit code 1).");
    return TorConnectionState::makeStopped();
}

inline TorControlProtocol::BootstrapStatus progress(int percent)
{
    return TorControlProtocol::BootstrapStatus(percent, "loading_descriptors", QStringLiteral("Loading %1").arg(percent));
}

// The cookie tor writes once it listens: the fake supervisor names it but never writes it.
inline void writeCookie(StudioViewModelFixture &f)
{
    TaviSuiteTestFiles::writeFile(f.supervisor.paths.cookieAuthFile, QByteArray(32, '\x5a'));
}

// Tor installed, the cookie there, the settings saved; then the view model.
inline TorStudioViewModel &ready(StudioViewModelFixture &f, const TorSettings &settings = TorSettings())
{
    f.installTor();
    f.saveSettings(settings);
    writeCookie(f);
    return f.make();
}

// A connect that attaches at once and finds the bootstrap done (call through QVERIFY of the
// result).
inline bool connectFully(StudioViewModelFixture &f)
{
    f.controlPort.bootstrapStatuses.push(progress(100));
    f.vm().connect();
    f.processEvents();
    return f.vm().isConnected();
}

} // namespace StudioConnectionSteps
