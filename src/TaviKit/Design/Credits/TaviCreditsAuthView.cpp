/*
 * Turns the sign-in block's UI state and the store's sign-in values into the flags and texts of
 * TaviCreditsAuthView, in English or Turkish. present depends only on its Input and the language.
 * browserPage and verificationPage decide which pages may open, and the presenter calls the same
 * two functions before it opens anything, so what is shown and what opens agree.
 */
#include "TaviKit/Design/Credits/TaviCreditsAuthView.h"

#include "TaviKit/Credits/TaviCreditsAccountStore.h"
#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviServerURL.h"

namespace {

QString chevron(bool open)
{
    // Returns a symbol name: pointing down when the disclosure is open, right when it is closed.
    return open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

} // namespace

TaviCreditsAuthView TaviCreditsAuthView::present(const Input &input, TaviLanguage language)
{
    const auto t = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };
    const TaviCreditsAuthUIState &state = input.state;
    const std::optional<TaviDeviceSignInStart> &device = input.pendingDeviceSignIn;
    const QString host = TaviCreditsEndpoints::defaultPortalHost();
    // The prefix only appears in the placeholder text; nothing here checks the pasted code against
    // it.
    const QString prefix = QString::fromLatin1(connectionCodePrefix);

    // When signed in, the controls show only while the reconnect options are open. A running
    // sign-in disables the browser and device buttons, but the browser spinner shows only when no
    // device sign-in is pending. Open Browser needs a browser sign-in with an accepted URL. The
    // manual field needs both the other options and the connection code open. Save turns on once
    // the trimmed input is non-empty.
    TaviCreditsAuthView view{
        .showSwitchRow = input.isSignedIn,
        .switchChevron = chevron(state.showReconnectOptions),
        .switchText = t("Switch Account", "Hesap Değiştir"),
        .showControls = !input.isSignedIn || state.showReconnectOptions,
        .browserText = t("Sign In via Browser ↗", "Tarayıcı Üzerinden Giriş Yap ↗"),
        .browserEnabled = !input.isSigningIn,
        .browserBusy = input.isSigningIn && !device,
        .showPending = input.isSigningIn,
        .pendingText = device ? t("Waiting for device approval in browser…", "Tarayıcıda cihaz onayı bekleniyor…")
                              : t("Complete sign-in in your browser…", "Tarayıcıda oturum açmayı tamamlayın…"),
        .showOpenBrowser = input.isSigningIn && !device && browserPage(input.pendingConnectURL).has_value(),
        .openBrowserText = t("Open Browser ↗", "Tarayıcıda Aç ↗"),
        .cancelText = t("Cancel", "İptal"),
        .showDeviceCode = device.has_value(),
        .userCode = device ? device->userCode : QString(),
        .codeColor = input.accentColor,
        .copyText = state.copiedCode ? t("Copied", "Kopyalandı") : t("Copy", "Kopyala"),
        .showOpenCode = device && verificationPage(*device).has_value(),
        .openCodeText = t("Open ↗", "Aç ↗"),
        .otherChevron = chevron(state.showOtherOptions),
        .otherText = t("Other sign-in options (Device Code, Connection Code)",
                       "Diğer giriş yöntemleri (Cihaz Kodu, Bağlantı Kodu)"),
        .showOtherOptions = state.showOtherOptions,
        .deviceCodeText = t("Device Code", "Cihaz Koduyla Bağlan"),
        .deviceCodeEnabled = !input.isSigningIn,
        .connectionCodeText = t("Connection Code", "Bağlantı Kodu Gir"),
        .connectionCodeActive = state.showManualToken,
        .showManualEntry = state.showOtherOptions && state.showManualToken,
        .manualPlaceholder = taviText(QStringLiteral("Paste ") + host + QStringLiteral(" connection code (") + prefix
                                          + QStringLiteral("…)…"),
                                      host + QStringLiteral(" bağlantı kodunu yapıştırın (") + prefix + QStringLiteral("…)…"),
                                      language),
        .manualToken = state.manualTokenInput,
        .saveText = t("Save", "Kaydet"),
        .saveEnabled = !state.manualTokenInput.trimmed().isEmpty(),
    };
    return view;
}

std::optional<QUrl> TaviCreditsAuthView::browserPage(const std::optional<QUrl> &connectURL)
{
    // A missing URL, or one TaviServerURL::isSafe rejects, gives nullopt; this hides Open Browser
    // and makes openConnectPage do nothing.
    if (connectURL && TaviServerURL::isSafe(*connectURL))
        return connectURL;
    return std::nullopt;
}

std::optional<QUrl> TaviCreditsAuthView::verificationPage(const TaviDeviceSignInStart &start)
{
    // Uses the account store's own rule so the view and the store pick the same verification
    // address.
    return TaviCreditsAccountStore::verificationPage(start);
}
