#pragma once

#include "TaviKit/Credits/TaviDeviceSignInStart.h"
#include "TaviKit/Design/Credits/TaviCreditsAuthUIState.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The credits sign-in block as shown. Signed out: the browser button, the pending row while a
// sign-in runs, the device code while one is pending, and the other options (device code,
// connection code). Signed in: a "Switch Account" row that opens the same controls.
struct TaviCreditsAuthView
{
    Q_GADGET
    QML_VALUE_TYPE(creditsAuthView)
    Q_PROPERTY(bool showSwitchRow MEMBER showSwitchRow)
    Q_PROPERTY(QString switchChevron MEMBER switchChevron)
    Q_PROPERTY(QString switchText MEMBER switchText)
    Q_PROPERTY(bool showControls MEMBER showControls)
    Q_PROPERTY(QString browserText MEMBER browserText)
    Q_PROPERTY(bool browserEnabled MEMBER browserEnabled)
    Q_PROPERTY(bool browserBusy MEMBER browserBusy)
    Q_PROPERTY(bool showPending MEMBER showPending)
    Q_PROPERTY(QString pendingText MEMBER pendingText)
    Q_PROPERTY(bool showOpenBrowser MEMBER showOpenBrowser)
    Q_PROPERTY(QString openBrowserText MEMBER openBrowserText)
    Q_PROPERTY(QString cancelText MEMBER cancelText)
    Q_PROPERTY(bool showDeviceCode MEMBER showDeviceCode)
    Q_PROPERTY(QString userCode MEMBER userCode)
    Q_PROPERTY(QColor codeColor MEMBER codeColor)
    Q_PROPERTY(QString copyText MEMBER copyText)
    Q_PROPERTY(bool showOpenCode MEMBER showOpenCode)
    Q_PROPERTY(QString openCodeText MEMBER openCodeText)
    Q_PROPERTY(QString otherChevron MEMBER otherChevron)
    Q_PROPERTY(QString otherText MEMBER otherText)
    Q_PROPERTY(bool showOtherOptions MEMBER showOtherOptions)
    Q_PROPERTY(QString deviceCodeText MEMBER deviceCodeText)
    Q_PROPERTY(bool deviceCodeEnabled MEMBER deviceCodeEnabled)
    Q_PROPERTY(QString connectionCodeText MEMBER connectionCodeText)
    Q_PROPERTY(bool connectionCodeActive MEMBER connectionCodeActive)
    Q_PROPERTY(bool showManualEntry MEMBER showManualEntry)
    Q_PROPERTY(QString manualPlaceholder MEMBER manualPlaceholder)
    Q_PROPERTY(QString manualToken MEMBER manualToken)
    Q_PROPERTY(QString saveText MEMBER saveText)
    Q_PROPERTY(bool saveEnabled MEMBER saveEnabled)

public:
    bool showSwitchRow = false;
    QString switchChevron{};
    QString switchText{};
    bool showControls = false; // signed out, or switching accounts
    QString browserText{};
    bool browserEnabled = true;
    bool browserBusy = false; // a spinner in place of the browser symbol
    bool showPending = false;
    QString pendingText{};
    bool showOpenBrowser = false;
    QString openBrowserText{};
    QString cancelText{};
    bool showDeviceCode = false;
    QString userCode{};
    QColor codeColor{};
    QString copyText{};
    bool showOpenCode = false;
    QString openCodeText{};
    QString otherChevron{};
    QString otherText{};
    bool showOtherOptions = false;
    QString deviceCodeText{};
    bool deviceCodeEnabled = true;
    QString connectionCodeText{};
    bool connectionCodeActive = false;
    bool showManualEntry = false;
    QString manualPlaceholder{};
    QString manualToken{};
    QString saveText{};
    bool saveEnabled = false;

    bool operator==(const TaviCreditsAuthView &) const = default;

    // The start of the portal's connection codes, shown in the field's placeholder.
    static constexpr char connectionCodePrefix[] = "brm_";

    struct Input {
        TaviCreditsAuthUIState state{};
        bool isSignedIn = false;
        bool isSigningIn = false;
        std::optional<TaviDeviceSignInStart> pendingDeviceSignIn{};
        std::optional<QUrl> pendingConnectURL{};
        QColor accentColor{};
    };
    static TaviCreditsAuthView present(const Input &input, TaviLanguage language);

    // The connect page "Open Browser ↗" opens: https, or http to this machine; else none.
    static std::optional<QUrl> browserPage(const std::optional<QUrl> &connectURL);
    // The page "Open ↗" opens: the complete verification address, else the plain one, each only
    // when https or http to this machine; else none.
    static std::optional<QUrl> verificationPage(const TaviDeviceSignInStart &start);
};
