#pragma once

// Steps the connection tests share: a view model over the fixture's fakes that can attach, and a
// connect that ends connected.
#include "StudioTestValues.h"
#include "StudioViewModelFixture.h"
#include "TaviSuiteTestFiles.h"

#include <QTest>

namespace StudioConnectionSteps {

using StudioTestValues::state;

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
