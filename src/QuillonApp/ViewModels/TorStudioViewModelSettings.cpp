// The exit country (with its live switch) and the settings actions (with the HTTP bridge switch).
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

#include "QuillonApp/ViewModels/StudioTextLines.h"

#include "QuillonCore/Engine/TorConfigGenerator.h"
#include "QuillonCore/Engine/TorConfigValidationError.h"
#include "QuillonCore/Engine/TorControlClientError.h"
#include "TaviKit/Utilities/TaviAppLogger.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The live switch's pause while the fresh circuits settle.
constexpr double kExitSwitchPauseSeconds = 0.9;

// A command the daemon answered with a refusal (it applied nothing), not one that went
// unanswered or lost its connection.
bool isRefusal(const std::exception_ptr &error)
{
    // The exception is rethrown only so its type can be checked. A TorControlClientError counts as
    // a refusal only for the commandFailed kind, its other kinds do not, and any other exception
    // type counts as a refusal.
    try {
        std::rethrow_exception(error);
    } catch (const TorControlClientError &e) {
        return e.kind() == TorControlClientError::Kind::commandFailed;
    } catch (...) {
        return true;
    }
}

} // namespace

// MARK: - Exit country

bool TorStudioViewModel::ExitChoice::sameAs(const ExitChoice &other) const
{
    // With AUTO no exit is pinned, so the strictness does not matter.
    return code == other.code && (code == TorExitCountry::autoCode || strictNodes == other.strictNodes);
}

// The wanted choice is the saved code, trimmed and upper-cased, together with the saved
// strictness.
TorStudioViewModel::ExitChoice TorStudioViewModel::wantedExitChoice() const
{
    return ExitChoice{m_settings.exitCountryCode.trimmed().toUpper(), m_settings.strictExitNodes};
}

void TorStudioViewModel::selectExitCountry(const QString &code)
{
    // The code is normalized before it is checked and stored, so " de " is saved as "DE"; the
    // error toast quotes the code as it was given.
    const QString normalized = code.trimmed().toUpper();
    if (!TorConfigGenerator::isValidExitCountryCode(normalized)) {
        showToast(TorConfigValidationError::invalidExitCountryCode(code).description(m_language), true);
        return;
    }
    // The choice is captured before the settings change, so a failed switch can put it back.
    const ExitChoice previous = wantedExitChoice();
    // A new choice: the message about an earlier one that failed has had its say.
    setFailedExitSwitch(std::nullopt);
    TorSettings next = m_settings;
    next.exitCountryCode = normalized;
    // storeSettings applies the settings in memory even when the save fails; saved only decides
    // whether a success toast follows.
    const bool saved = storeSettings(next);
    // Marks the choice pending when the daemon runs a different one, or clears the mark when
    // nothing is active.
    markExitChoicePending();

    // Not live yet: the lifecycle sends it once attached, or right away when it is.
    if (!m_connectionState.isConnected()) {
        if (saved) {
            // The success toast appears only for a choice that reached the disk; a failed save
            // already showed its own error toast.
            const TorExitCountry country = TorExitCountry::find(normalized);
            showToast(QStringLiteral("Exit country set to ") + country.flag + QLatin1Char(' ') + country.nameEN
                          + QLatin1Char('.'),
                      QStringLiteral("Çıkış ülkesi ") + country.flag + QLatin1Char(' ') + country.nameTR
                          + QStringLiteral(" olarak ayarlandı."),
                      false);
        }
        // While bootstrapping with the control port attached, the choice is sent at once and
        // quietly, without the new-identity step of a live switch.
        applyExitChoiceIfAttached();
        return;
    }
    // Live, also while the control connection is being attached again: the switch waits for it.
    const ExitChoice choice{normalized, m_settings.strictExitNodes};
    runExitCountrySwitch(connectionTask(), choice, saved, previous);
}

void TorStudioViewModel::markExitChoicePending()
{
    // No switch is pending when nothing is active, or when the daemon already runs the wanted
    // choice. Otherwise the mark records what the daemon had and the current connection
    // generation, so it expires with that connection.
    const ExitChoice wanted = wantedExitChoice();
    if (!isActive() || (m_daemonExitChoice && wanted.sameAs(*m_daemonExitChoice))) {
        setPendingExitSwitch(std::nullopt);
        return;
    }
    setPendingExitSwitch(PendingExitSwitch{wanted, m_daemonExitChoice, m_connectionGeneration});
}

void TorStudioViewModel::followReloadedExitChoice(const ExitChoice &before)
{
    // Compares the choice after a settings reload with the one before it, and acts only while a
    // connection is active.
    const ExitChoice wanted = wantedExitChoice();
    // Stopped, the next connect writes it into the torrc; a code tor cannot take is not sent.
    if (!isActive() || wanted.sameAs(before) || !TorConfigGenerator::isValidExitCountryCode(wanted.code))
        return;
    // A switch on its way to another exit is overtaken, even by the one tor still applies.
    const bool switching = exitSwitch().has_value();
    // Whether a switch was on its way is read before markExitChoicePending, which can clear the
    // mark.
    setFailedExitSwitch(std::nullopt);
    markExitChoicePending();
    // With no switch on its way and the daemon already on the wanted choice, there is nothing to
    // send.
    if (!switching && m_daemonExitChoice && wanted.sameAs(*m_daemonExitChoice))
        return;
    // Before the connection is up, the choice is only applied if the control port is attached, as
    // in selectExitCountry.
    if (!m_connectionState.isConnected()) {
        applyExitChoiceIfAttached();
        return;
    }
    // A reloaded choice is always announced, and a failure falls back to the choice from before
    // the reload.
    runExitCountrySwitch(connectionTask(), wanted, true, before);
}

std::optional<StudioExitSwitch> TorStudioViewModel::exitSwitch() const
{
    // The mark is shown only for the current connection generation and while active, so a mark
    // left over from a lost connection reads as no switch.
    if (!m_pendingExitSwitch || m_pendingExitSwitch->generation != m_connectionGeneration || !isActive())
        return std::nullopt;
    StudioExitSwitch pending;
    pending.pendingCode = m_pendingExitSwitch->choice.code;
    if (m_pendingExitSwitch->current)
        pending.currentCode = m_pendingExitSwitch->current->code;
    return pending;
}

std::optional<QString> TorStudioViewModel::shownExitCountryCode() const
{
    return StudioExitSwitch::chosenCode(m_settings, exitSwitch());
}

// Both signals fire only when the visible switch changes, not on every write to the stored mark.
void TorStudioViewModel::setPendingExitSwitch(const std::optional<PendingExitSwitch> &pending)
{
    const std::optional<StudioExitSwitch> before = exitSwitch();
    m_pendingExitSwitch = pending;
    // Comparing the visible switch before and after also covers a mark of an old generation that
    // is replaced or cleared.
    if (exitSwitch() == before)
        return;
    Q_EMIT exitSwitchChanged();
    Q_EMIT menuBarCompactLabelChanged();
}

std::optional<QString> TorStudioViewModel::exitSwitchFailure() const
{
    if (!m_failedExitSwitch)
        return std::nullopt;
    return StudioExitSwitch::failureText(m_failedExitSwitch->wantedCode, m_failedExitSwitch->keptCode,
                                         errorDescription(m_failedExitSwitch->reason), m_language);
}

void TorStudioViewModel::dismissExitSwitchFailure()
{
    setFailedExitSwitch(std::nullopt);
}

// Only an empty text has an effect, and it dismisses the failure. Any other text is ignored,
// because the failure text is derived.
void TorStudioViewModel::setExitSwitchFailureText(const QString &text)
{
    if (text.isEmpty())
        dismissExitSwitchFailure();
}

void TorStudioViewModel::setFailedExitSwitch(const std::optional<FailedExitSwitch> &failed)
{
    // Clearing a failure that is already clear emits no signal.
    if (!m_failedExitSwitch && !failed)
        return;
    m_failedExitSwitch = failed;
    Q_EMIT exitSwitchFailureChanged();
}

QCoro::Task<> TorStudioViewModel::runExitCountrySwitch(StudioTask task, ExitChoice choice, bool announce,
                                                       ExitChoice previous)
{
    // Detached: never a success for what tor does not have. The previous choice comes back.
    const bool waited = !isControlAttached();
    // If the control port never attaches and the task is still current, the failure takes a fresh
    // switch number. That number is the latest, so putBackExitChoice may restore the previous
    // choice.
    if (waited && !co_await awaitControlAttached(task)) {
        if (task.stale())
            co_return;
        failExitSwitch(m_exitSwitches.start(), choice, previous,
                       std::make_exception_ptr(TorControlClientError::notConnected()));
        co_return;
    }
    if (task.stale())
        co_return;
    // The attach may have sent this very choice already.
    const bool applied = waited && m_daemonExitChoice && choice.sameAs(*m_daemonExitChoice);
    // When the attach already sent this choice, it is not sent again. sendExitChoice reports its
    // own failure, so a false return just ends the switch.
    if (!applied && !co_await sendExitChoice(task, choice, previous))
        co_return;
    // A new identity is signalled after the exit nodes change.
    QCoro::Task<> newIdentity = m_controlPort.signalNewIdentity();
    const StudioOutcome<bool> outcome = co_await studioOutcomeOf(std::move(newIdentity));
    const std::exception_ptr &failure = outcome.failure;
    if (task.stale())
        co_return;
    // The exit nodes were already sent, so a failure here gets a toast but the choice is not put
    // back.
    if (failure) {
        showExitSwitchFailure(failure);
        co_return;
    }
    // The old verdict described the previous exit, so it is cleared rather than left on screen.
    setLeakCheckResult(std::nullopt);
    logExitSwitch(choice);

    // After the pause, polling refreshes the telemetry and the tile; a false return ends the
    // switch before any toast or check.
    co_await task.sleep(kExitSwitchPauseSeconds);
    if (task.stale())
        co_return;
    if (!co_await pollTelemetryAndPublishTile(task))
        co_return;
    if (announce) {
        const TorExitCountry country = TorExitCountry::find(choice.code);
        showToast(QStringLiteral("Switched exit country to ") + country.flag + QLatin1Char(' ') + country.nameEN
                      + QLatin1Char('.'),
                  QStringLiteral("Çıkış ülkesi ") + country.flag + QLatin1Char(' ') + country.nameTR
                      + QStringLiteral(" olarak değiştirildi."),
                  false);
    }
    // A silent exit check confirms the new exit without a toast of its own, and a failure of that
    // check stays silent too.
    runLeakCheck(true);
}

void TorStudioViewModel::applyExitChoiceIfAttached()
{
    // With no connection, or with the control port detached, nothing is sent now; the lifecycle
    // applies the saved choice later.
    if (isActive() && isControlAttached())
        applyExitChoiceToDaemon(connectionTask());
}

QCoro::Task<> TorStudioViewModel::applyExitChoiceToDaemon(StudioTask task, bool quiet)
{
    const ExitChoice wanted = wantedExitChoice();
    // A choice the daemon already has, or a code that is not valid, is not sent.
    if ((m_daemonExitChoice && wanted.sameAs(*m_daemonExitChoice))
        || !TorConfigGenerator::isValidExitCountryCode(wanted.code))
        co_return;
    if (co_await sendExitChoice(task, wanted, std::nullopt, quiet))
        logExitSwitch(wanted);
}

QCoro::Task<bool> TorStudioViewModel::sendExitChoice(StudioTask task, ExitChoice choice,
                                                     std::optional<ExitChoice> previous, bool quiet)
{
    // The number is taken before the send, so a send started later counts as the latest even if it
    // answers first.
    const quint64 number = m_exitSwitches.start();
    QCoro::Task<> exitCountry = m_controlPort.setExitCountry(choice.code, choice.strictNodes);
    const StudioOutcome<bool> outcome = co_await studioOutcomeOf(std::move(exitCountry));
    const std::exception_ptr &failure = outcome.failure;
    if (task.stale())
        co_return false;
    if (failure) {
        // Refused, tor keeps what it had; unanswered, tor may still apply it later, so what it
        // applies is unknown until the polling loop has sent the saved choice again.
        const bool refused = isControlAttached() && isRefusal(failure);
        // After a refusal, tor still has what it had before. An unanswered send leaves the
        // daemon's choice unknown, but only the latest send may clear it, so an old failure cannot
        // erase what a newer send applied.
        if (!refused && m_exitSwitches.isLatest(number))
            m_daemonExitChoice.reset();
        // Quiet sends, as from applyExitChoiceToDaemon during a reattach, only log the failure: no
        // toast and no rollback.
        if (quiet) {
            m_logger->debug(QStringLiteral("Exit choice not applied: ") + errorDescription(failure),
                            QStringLiteral("circuit"));
            co_return false;
        }
        failExitSwitch(number, choice, previous, failure);
        co_return false;
    }
    // A success records what the daemon runs, and clears the pending mark only if that mark is for
    // this same choice.
    m_daemonExitChoice = choice;
    if (m_pendingExitSwitch && m_pendingExitSwitch->choice.sameAs(choice))
        setPendingExitSwitch(std::nullopt);
    co_return true;
}

void TorStudioViewModel::failExitSwitch(quint64 switchNumber, const ExitChoice &choice,
                                        const std::optional<ExitChoice> &previous, const std::exception_ptr &failure)
{
    // The choice is rolled back and the lasting failure message shown only when this switch is the
    // latest and there is a choice to return to; the error toast is shown in every case.
    if (const std::optional<ExitChoice> kept = putBackExitChoice(switchNumber, previous)) {
        setPendingExitSwitch(std::nullopt);
        setFailedExitSwitch(FailedExitSwitch{choice.code, kept->code, failure});
    }
    showExitSwitchFailure(failure);
}

void TorStudioViewModel::showExitSwitchFailure(const std::exception_ptr &error)
{
    const QString reason = errorDescription(error);
    showToast(QStringLiteral("Exit country switch failed: ") + reason, QStringLiteral("Çıkış ülkesi değiştirilemedi: ") + reason,
              true);
}

void TorStudioViewModel::logExitSwitch(const ExitChoice &choice)
{
    logger().log(TaviLogLevel::info, QStringLiteral("circuit"),
                 QStringLiteral("Live-switched Tor ExitNodes to ") + choice.code + QStringLiteral(" (strict=")
                     + (choice.strictNodes ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')'));
}

std::optional<TorStudioViewModel::ExitChoice> TorStudioViewModel::putBackExitChoice(
    quint64 switchNumber, const std::optional<ExitChoice> &previous)
{
    // The daemon's current choice wins over the one recorded before the switch. For example,
    // asking for FR when the daemon runs DE and the settings held US restores DE.
    const std::optional<ExitChoice> back = m_daemonExitChoice ? m_daemonExitChoice : previous;
    if (!m_exitSwitches.isLatest(switchNumber) || !back)
        return std::nullopt;
    TorSettings restored = m_settings;
    restored.exitCountryCode = back->code;
    // With AUTO the strictness does not matter, so the saved flag is left as it is.
    if (back->code != TorExitCountry::autoCode)
        restored.strictExitNodes = back->strictNodes;
    // The settings are stored only when they actually change, so an unchanged rollback writes
    // nothing and shows no save error.
    if (restored != m_settings)
        storeSettings(restored);
    return back;
}

void TorStudioViewModel::setStrictExitNodes(bool strict)
{
    const ExitChoice previous = wantedExitChoice();
    TorSettings next = m_settings;
    next.strictExitNodes = strict;
    const bool saved = storeSettings(next);
    // With AUTO the new strictness is saved, but nothing is marked or sent, because no exit is
    // pinned.
    if (m_settings.exitCountryCode == TorExitCountry::autoCode)
        return;
    setFailedExitSwitch(std::nullopt);
    markExitChoicePending();
    // Live (also while attaching again): the whole switch with the new strictness.
    if (m_connectionState.isConnected())
        runExitCountrySwitch(connectionTask(), wantedExitChoice(), saved, previous);
    else
        applyExitChoiceIfAttached();
}

// MARK: - Settings

bool TorStudioViewModel::storeSettings(const TorSettings &settings)
{
    // The settings are applied in memory before the save, so they hold for this run even if
    // writing them fails.
    setSettings(settings);
    if (saveSettings())
        return true;
    // The reason comes from m_settingsSaveFailure, which saveSettings has just set.
    const QString reason = errorDescription(m_settingsSaveFailure);
    showToast(QStringLiteral("Settings could not be saved: ") + reason, QStringLiteral("Ayarlar kaydedilemedi: ") + reason,
              true);
    return false;
}

bool TorStudioViewModel::saveSettings()
{
    try {
        m_settingsStore.save(m_settings);
    } catch (...) {
        // The failure is kept for the lasting warning and for the reason in storeSettings' toast.
        setSettingsSaveFailure(std::current_exception());
        return false;
    }
    // A successful save clears any earlier save failure.
    setSettingsSaveFailure(nullptr);
    // The file holds these settings now: an unreadable one that was in its place has been kept
    // (where the warning said, as the store's log line tells), and the warning is over.
    setUnreadableSettingsFile(std::nullopt);
    return true;
}

void TorStudioViewModel::setAutoEnableSystemSOCKS(bool enabled)
{
    TorSettings next = m_settings;
    next.autoEnableSystemSOCKSProxy = enabled;
    storeSettings(next);
}

void TorStudioViewModel::setKillSwitchAlertEnabled(bool enabled)
{
    TorSettings next = m_settings;
    next.killSwitchAlertEnabled = enabled;
    storeSettings(next);
}

void TorStudioViewModel::updatePorts(int socks, int control, int httpBridge, int dns)
{
    TorSettings candidate = m_settings;
    candidate.socksPort = socks;
    candidate.controlPort = control;
    candidate.httpBridgePort = httpBridge;
    candidate.dnsPort = dns;
    // validatePorts rejects a bad set by throwing, and its description becomes the toast. Nothing
    // is saved then.
    try {
        TorConfigGenerator::validatePorts(candidate);
    } catch (...) {
        showToast(errorDescription(std::current_exception()), true);
        return;
    }
    // The running daemon keeps its old ports; the new ones take effect only on reconnect.
    if (storeSettings(candidate))
        showToast(QStringLiteral("Ports saved. Reconnect Tor to apply new bindings."),
                  QStringLiteral("Portlar kaydedildi. Yeni portları uygulamak için Tor'u yeniden bağlayın."), false);
}

void TorStudioViewModel::updateBridgeConfiguration(TorBridgeMode mode, const QString &rawLinesText)
{
    QStringList sanitized;
    std::exception_ptr rejected;
    // The lines are sanitized one by one, and the first bad line ends the loop, so sanitized holds
    // only the lines before it.
    for (const QString &line : StudioTextLines::nonBlankLines(rawLinesText, true)) {
        try {
            sanitized << TorConfigGenerator::sanitizeBridgeLine(line);
        } catch (...) {
            rejected = std::current_exception();
            break;
        }
    }
    // With bridges off the lines are not in use (the card hides them): a bad one does not keep the
    // mode from being saved, but it is not stored either.
    if (rejected && mode != TorBridgeMode::disabled) {
        // For an enabled mode, one bad line rejects the whole update, and nothing is saved.
        showToast(errorDescription(rejected), true);
        return;
    }
    // The obfs4 and custom modes need at least one line. A disabled mode with a bad line passes,
    // because rejected alone does not stop it.
    if ((mode == TorBridgeMode::obfs4 || mode == TorBridgeMode::custom) && sanitized.isEmpty()) {
        showToast(QStringLiteral("Add at least one valid bridge line for ") + mode.rawValue() + QStringLiteral(" mode."),
                  mode.rawValue() + QStringLiteral(" modu için en az bir geçerli köprü satırı ekleyin."), true);
        return;
    }

    TorSettings next = m_settings;
    next.bridgeMode = mode;
    // A rejected set leaves the stored lines as they were; only the mode changes.
    if (!rejected)
        next.customBridgeLines = sanitized;
    if (!storeSettings(next))
        return;
    const QString title = mode.title(m_language);
    if (rejected) {
        const QString reason = errorDescription(rejected);
        showToast(QStringLiteral("Bridge settings saved (") + title + QStringLiteral("). The stored bridge lines were kept. ")
                      + reason + QStringLiteral(" Reconnect to apply."),
                  QStringLiteral("Köprü ayarları kaydedildi (") + title
                      + QStringLiteral("). Kayıtlı köprü satırları korundu. ") + reason
                      + QStringLiteral(" Uygulamak için yeniden bağlanın."),
                  false);
        return;
    }
    showToast(QStringLiteral("Bridge settings saved (") + title + QStringLiteral("). Reconnect to apply."),
              QStringLiteral("Köprü ayarları kaydedildi (") + title + QStringLiteral("). Uygulamak için yeniden bağlanın."),
              false);
}

void TorStudioViewModel::updateBridgeConfiguration(const QString &modeRaw, const QString &rawLinesText)
{
    if (const std::optional<TorBridgeMode> mode = TorBridgeMode::fromRaw(modeRaw))
        updateBridgeConfiguration(*mode, rawLinesText);
}

void TorStudioViewModel::setHTTPBridgeEnabled(bool enabled)
{
    TorSettings updated = m_settings;
    updated.enableHTTPBridge = enabled;
    // The bridge setting is applied directly and then saved with saveSettings, not storeSettings,
    // so a failed save shows no toast here.
    setSettings(updated);
    // A failed save has no toast of its own (the bridge's speaks), only the lasting warning; the
    // setting holds for this run.
    saveSettings();
    // Otherwise the setting takes effect at the next connect.
    if (!isConnected())
        return;

    // The bridge is started on the ports of the live connection, not on ports saved since then.
    const StudioPorts ports = shownPorts();
    const int socksPort = int(ports.socksPort);
    const int httpPort = int(ports.httpBridgePort);
    if (enabled) {
        try {
            // A bridge that cannot start ends the call with an error toast, before the system
            // proxy is reapplied.
            m_httpBridge.start(httpPort, socksPort);
        } catch (...) {
            showToast(errorDescription(std::current_exception()), true);
            return;
        }
        const QString port = QString::number(httpPort);
        showToast(QStringLiteral("HTTP-to-SOCKS5 Bridge started on 127.0.0.1:") + port + QLatin1Char('.'),
                  QStringLiteral("HTTP → SOCKS5 Köprüsü 127.0.0.1:") + port + QStringLiteral(" üzerinde başlatıldı."), false);
    } else {
        // After a stop or a start, a system proxy that is switched on is reapplied, so its web
        // proxy points at the bridge only while the bridge is running.
        m_httpBridge.stop();
        showToast(QStringLiteral("HTTP-to-SOCKS5 Bridge stopped."), QStringLiteral("HTTP → SOCKS5 Köprüsü durduruldu."), false);
    }
    // A switched system proxy follows: its web proxies point at the bridge, or no longer.
    if (m_isSystemSOCKSActive)
        runSystemProxyReapply(connectionTask(), socksPort, enabled ? std::optional<int>(httpPort) : std::nullopt,
                              beginProxyCall(std::nullopt));
}

void TorStudioViewModel::setHideDockIcon(bool hidden)
{
    TorSettings next = m_settings;
    next.hideDockIcon = hidden;
    storeSettings(next);
    // The dock callback is optional and runs even when the save failed, because the setting
    // already holds in memory.
    if (m_onHideDockIconChanged)
        m_onHideDockIconChanged(hidden);
}

void TorStudioViewModel::setStartInMenuBarOnly(bool enabled)
{
    TorSettings next = m_settings;
    next.startInMenuBarOnly = enabled;
    storeSettings(next);
}
