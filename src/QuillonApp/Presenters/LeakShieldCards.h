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

// The action a switch row of the shield card calls with its new value.
enum class LeakShieldSwitch {
    systemProxy,           // toggleSystemSOCKSProxy
    httpBridge,            // setHTTPBridgeEnabled
    autoEnableSystemSOCKS, // setAutoEnableSystemSOCKS
    killSwitchAlert,       // setKillSwitchAlertEnabled
};

// One shield switch: it shows a value of the view model and calls its action.
struct LeakShieldSwitchRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool isOn MEMBER isOn)
    Q_PROPERTY(bool pending MEMBER pending)

public:
    LeakShieldSwitch kind;
    QString id; // LeakShieldCards::switchId(kind)
    QString title;
    QString subtitle;
    bool isOn = false;
    // A switch on its way (the system proxy's): the row shows where it goes and takes no flip
    // until the guard has answered.
    bool pending = false;

    bool operator==(const LeakShieldSwitchRow &other) const = default;
};

// The verdict of the last exit-IP check.
struct LeakShieldExitVerdict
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

    bool operator==(const LeakShieldExitVerdict &other) const = default;
};

// What the Leak Shield tab's first two cards show: the four shield switches, and the exit-IP
// check with its Verify button and verdict.
struct LeakShieldCards
{
    Q_GADGET
    Q_PROPERTY(QString controlsTitle MEMBER controlsTitle)
    Q_PROPERTY(QString controlsSymbol MEMBER controlsSymbol)
    Q_PROPERTY(QList<LeakShieldSwitchRow> switchRows MEMBER switchRows)
    Q_PROPERTY(QString exitCheckTitle MEMBER exitCheckTitle)
    Q_PROPERTY(QString exitCheckSymbol MEMBER exitCheckSymbol)
    Q_PROPERTY(QString verifyButton MEMBER verifyButton)
    Q_PROPERTY(QString verifySymbol MEMBER verifySymbol)
    Q_PROPERTY(bool verifyEnabled MEMBER verifyEnabled)
    Q_PROPERTY(bool isChecking MEMBER isChecking)
    Q_PROPERTY(QString explanation MEMBER explanation)
    Q_PROPERTY(LeakShieldExitVerdict verdict MEMBER verdict)

public:
    struct Inputs
    {
        TorSettings settings;
        TorConnectionState state;
        // The ports the running connection was started with (absent when none was captured).
        std::optional<StudioPorts> appliedPorts;
        bool isSystemSOCKSActive = false;
        // A system proxy switch on its way: on while switching to Tor, off while restoring.
        std::optional<bool> systemProxyPending;
        std::optional<QString> activeNetworkServiceName;
        bool isCheckingLeak = false;
        std::optional<TorLeakCheckResult> leakCheckResult;
        TaviLanguage language = TaviLanguage::en;
    };

    using Switch = LeakShieldSwitch;
    using SwitchRow = LeakShieldSwitchRow;
    using Verdict = LeakShieldExitVerdict;

    QString controlsTitle;
    QString controlsSymbol;
    // In order: systemProxy, httpBridge, autoEnableSystemSOCKS, killSwitchAlert. The subtitles
    // name the ports in use: the applied ones while a connection is active, the saved ones
    // otherwise.
    QList<SwitchRow> switchRows;

    QString exitCheckTitle;
    QString exitCheckSymbol;
    QString verifyButton;
    QString verifySymbol; // "magnifyingglass"
    // Enabled only when connected and no check runs; a running check shows a progress indicator
    // in place of the symbol.
    bool verifyEnabled = false;
    bool isChecking = false;
    QString explanation; // shown before any result: where the check goes
    Verdict verdict;     // not shown before any result

    bool operator==(const LeakShieldCards &) const = default;

    static LeakShieldCards build(const Inputs &inputs);

    // "systemProxy", "httpBridge", "autoEnableSystemSOCKS", "killSwitchAlert".
    static QString switchId(Switch shieldSwitch);
    // The network service named in the system-proxy subtitle: the detected one, "GNOME Proxy"
    // (the session's one set of proxy settings) when none.
    static QString serviceName(const std::optional<QString> &activeNetworkServiceName);
    // The Copy IP button's request: the address as received, labelled "Exit IP" / "Çıkış IP".
    static StudioClipboardRequest copyExitIPRequest(const QString &exitIP);
};
