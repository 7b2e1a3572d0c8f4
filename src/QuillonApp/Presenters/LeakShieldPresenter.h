#pragma once

#include "TaviKit/Localization/TaviLanguage.h"
#include "QuillonApp/Presenters/StudioPorts.h"
#include "QuillonApp/Presenters/StudioClipboardRequest.h"
#include "QuillonApp/Presenters/StudioTone.h"
#include "QuillonCore/Models/TorConnectionState.h"
#include "QuillonCore/Models/TorLeakCheckResult.h"
#include "QuillonCore/Models/TorSettings.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The Leak Shield tab's first two cards: the four shield switches and the exit-IP check with
// its verdict. Every switch shows a value of the view model and calls its action; these
// functions only say what each shows.
namespace LeakShieldPresenter {

// The action a switch row calls with its new value.
enum class ShieldSwitch {
    systemProxy,           // toggleSystemSOCKSProxy
    httpBridge,            // setHTTPBridgeEnabled
    autoEnableSystemSOCKS, // setAutoEnableSystemSOCKS
    killSwitchAlert,       // setKillSwitchAlertEnabled
};

// "systemProxy", "httpBridge", "autoEnableSystemSOCKS", "killSwitchAlert".
QString switchId(ShieldSwitch shieldSwitch);

struct ShieldSwitchRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool isOn MEMBER isOn)
    Q_PROPERTY(bool pending MEMBER pending)

public:
    ShieldSwitch kind;
    QString id; // switchId(kind)
    QString title;
    QString subtitle;
    bool isOn = false;
    // A switch on its way (the system proxy's): the row shows where it goes and takes no flip
    // until the guard has answered.
    bool pending = false;

    bool operator==(const ShieldSwitchRow &other) const = default;
};

// The view-model state the switches read.
struct ShieldState
{
    TorSettings settings;
    TorConnectionState connectionState;
    // The ports the running connection was started with (absent when none was captured).
    std::optional<StudioPorts> appliedPorts;
    bool isSystemSOCKSActive = false;
    // A system proxy switch on its way: on while switching to Tor, off while restoring.
    std::optional<bool> systemProxyPending;
    std::optional<QString> activeNetworkServiceName;
};

// The network service named in the system-proxy subtitle: the detected one, "GNOME Proxy" (the
// session's one set of proxy settings) when none.
QString serviceName(const std::optional<QString> &activeNetworkServiceName);

// The four rows in order. The subtitles name the ports in use: the applied ones while a
// connection is active, the saved ones otherwise.
QList<ShieldSwitchRow> switchRows(const ShieldState &state, TaviLanguage language);

// The Verify button: enabled only when connected and no check runs; a running check shows a
// progress indicator in place of its symbol.
bool verifyEnabled(const TorConnectionState &state, bool isCheckingLeak);
QString verifySymbolName(); // "magnifyingglass"

// What the exit-IP card shows before any result: where the check goes.
QString exitCheckExplanation(TaviLanguage language);

struct ExitVerdictRow
{
    Q_GADGET
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString symbol MEMBER symbolName)
    Q_PROPERTY(StudioTones::Tone tone MEMBER tone)
    Q_PROPERTY(QString exitIP MEMBER exitIP)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(QString copyButton MEMBER copyButtonText)

public:
    QString symbolName; // "checkmark.seal.fill" or "exclamationmark.triangle.fill"
    StudioTone tone = StudioTone::neutral; // success for a Tor exit, danger otherwise (symbol and badge)
    QString exitIP;
    QString badge;
    QString note; // the verdict sentence in the language shown (TorExitIPVerifier::localizedNote)
    QString copyButtonText;
    StudioClipboardRequest copy;
    bool shown = true; // false: no result yet (the card shows the explanation)

    bool operator==(const ExitVerdictRow &other) const = default;
};

ExitVerdictRow verdictRow(const TorLeakCheckResult &result, TaviLanguage language);

// The Copy IP button's request: the address as received, labelled "Exit IP" / "Çıkış IP".
StudioClipboardRequest copyExitIPRequest(const QString &exitIP);

// The fixed texts and header symbols of the two cards.
struct Texts
{
    Q_GADGET
    Q_PROPERTY(QString controlsTitle MEMBER controlsTitle)
    Q_PROPERTY(QString controlsSymbol MEMBER controlsSymbol)
    Q_PROPERTY(QString exitCheckTitle MEMBER exitCheckTitle)
    Q_PROPERTY(QString exitCheckSymbol MEMBER exitCheckSymbol)
    Q_PROPERTY(QString verifyButton MEMBER verifyButton)

public:
    QString controlsTitle;
    QString controlsSymbol;
    QString exitCheckTitle;
    QString exitCheckSymbol;
    QString verifyButton;

    bool operator==(const Texts &) const = default;
};
Texts texts(TaviLanguage language);

} // namespace LeakShieldPresenter
