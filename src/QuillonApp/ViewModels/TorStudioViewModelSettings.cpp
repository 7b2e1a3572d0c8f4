// Exit country and settings actions, the Homebrew installer and the clipboard.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

void TorStudioViewModel::selectExitCountry(const QString &code)
{
    // Filled by the exit-country actions.
    Q_UNUSED(code);
}

QCoro::Task<> TorStudioViewModel::runExitCountrySwitch(StudioTask task, QString code, bool strictNodes)
{
    // Filled by the exit-country actions.
    Q_UNUSED(task);
    Q_UNUSED(code);
    Q_UNUSED(strictNodes);
    co_return;
}

void TorStudioViewModel::setStrictExitNodes(bool strict)
{
    // Filled by the exit-country actions.
    Q_UNUSED(strict);
}

void TorStudioViewModel::setAutoEnableSystemSOCKS(bool enabled)
{
    // Filled by the settings actions.
    Q_UNUSED(enabled);
}

void TorStudioViewModel::setKillSwitchAlertEnabled(bool enabled)
{
    // Filled by the settings actions.
    Q_UNUSED(enabled);
}

void TorStudioViewModel::updatePorts(int socks, int control, int httpBridge, int dns)
{
    // Filled by the settings actions.
    Q_UNUSED(socks);
    Q_UNUSED(control);
    Q_UNUSED(httpBridge);
    Q_UNUSED(dns);
}

void TorStudioViewModel::updateBridgeConfiguration(TorBridgeMode mode, const QString &rawLinesText)
{
    // Filled by the settings actions.
    Q_UNUSED(mode);
    Q_UNUSED(rawLinesText);
}

void TorStudioViewModel::updateBridgeConfiguration(const QString &modeRaw, const QString &rawLinesText)
{
    // Filled by the settings actions.
    Q_UNUSED(modeRaw);
    Q_UNUSED(rawLinesText);
}

void TorStudioViewModel::setHideDockIcon(bool hidden)
{
    // Filled by the settings actions.
    Q_UNUSED(hidden);
}

void TorStudioViewModel::setStartInMenuBarOnly(bool enabled)
{
    // Filled by the settings actions.
    Q_UNUSED(enabled);
}

void TorStudioViewModel::installTorViaHomebrew()
{
    // Filled by the Homebrew installer.
}

QCoro::Task<> TorStudioViewModel::runHomebrewInstall(StudioTask task,
                                                     std::shared_ptr<TaviProcessCancellation> cancellation)
{
    // Filled by the Homebrew installer.
    Q_UNUSED(task);
    Q_UNUSED(cancellation);
    co_return;
}

void TorStudioViewModel::cancelTorInstall()
{
    // Filled by the Homebrew installer.
}

void TorStudioViewModel::copyToClipboard(const QString &text, const QString &labelEN, const QString &labelTR)
{
    // Filled by the clipboard action.
    Q_UNUSED(text);
    Q_UNUSED(labelEN);
    Q_UNUSED(labelTR);
}
