/*
 * Builds the provider section's view from one Input, without keeping state between calls. Every
 * text goes through t, which picks English or Turkish by language. The three tiles are marked from
 * input.provider. Then only the branch for that provider fills its fields. The openAI branch fills
 * the key block, the origin notice and the feedback line. The credits branch fills the sign-in
 * hint. Fields a branch does not set keep their defaults, which hide them.
 */
#include "TaviKit/Design/AI/TaviAIProviderSectionView.h"

#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Design/AI/TaviAIModelSelection.h"
#include "TaviKit/Design/TaviGlassTokens.h"
#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Utilities/TaviServerURL.h"

#include <QUrl>

QString TaviAIProviderSectionView::unsavedKeyPlaceholder()
{
    // Shown only while no key is saved; a saved key replaces it with the keyring sentence.
    return QStringLiteral("sk-…");
}

TaviAIProviderSectionView TaviAIProviderSectionView::present(const Input &input)
{
    const TaviLanguage language = input.language;
    // Texts are given as UTF-8 literals, so the Turkish letters survive conversion to QString.
    const auto t = [language](const char *en, const char *tr) {
        return taviText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
    };
    // Tiles come in a fixed order: credits, own key, local. Each tile's selected flag compares a
    // different provider with input.provider, so at most one tile is selected. The credits
    // subtitle is the portal host, not a translated text.
    TaviAIProviderSectionView view{
        .title = t("Use my own API key / provider (Optional)",
                   "Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)"),
        .expanded = input.expanded,
        .explanation = t("Choose whether to use Brimstead Credits, your own API key, or local Ollama.",
                         "Brimstead kredisi yerine kendi API anahtarınızı veya yerel Ollama motorunu seçebilirsiniz."),
        .showCarrowen = input.canConnectCarrowen,
        .carrowenText = t("Connect Carrowen", "Carrowen Bağla"),
        .tiles = {
            {QStringLiteral("brimsteadCredits"), t("Brimstead Credits", "Brimstead Kredisi"),
             TaviCreditsEndpoints::defaultPortalHost(), QStringLiteral("sparkles"),
             input.provider == TaviAIProvider::brimsteadCredits},
            {QStringLiteral("openAI"), t("Own API Key", "Kendi Anahtarım"), t("OpenAI / Compatible", "OpenAI / Uyumlu"),
             QStringLiteral("key.fill"), input.provider == TaviAIProvider::openAI},
            {QStringLiteral("ollamaLocal"), t("Local Ollama", "Yerel Ollama"),
             t("Free · Offline", "Ücretsiz · Çevrimdışı"), QStringLiteral("desktopcomputer"),
             input.provider == TaviAIProvider::ollamaLocal},
        },
    };
    if (input.provider == TaviAIProvider::openAI) {
        view.showKeyBlock = true;
        view.keyLabel = t("API Key (system keyring)", "API Anahtarı (sistem anahtarlığı)");
        view.showSavedBadge = input.hasSavedAPIKey;
        view.savedBadgeText = t("Saved securely", "Güvenle kayıtlı");
        view.keyPlaceholder = input.hasSavedAPIKey
                                  ? t("Saved in the system keyring — enter a new key to replace…",
                                      "Sistem anahtarlığında kayıtlı — değiştirmek için yeni anahtar girin…")
                                  : unsavedKeyPlaceholder();
        view.keyInput = input.keyInput;
        view.saveText = t("Save Key", "Kaydet");
        // Save is enabled only when the trimmed input is non-empty. This is the same rule the save
        // action applies, so the button and the action agree.
        view.saveEnabled = TaviAIModelSelection::keyToSave(input.keyInput).has_value();
        // Clear needs both a saved key and a host clear action.
        view.showClear = input.hasSavedAPIKey && input.canClear;
        view.clearText = t("Clear", "Temizle");
        // A key goes only to the origin it was saved for (TaviAIKeychainAPIKey).
        const QString endpointOrigin = TaviServerURL::origin(QUrl(input.endpointURL, QUrl::StrictMode));
        // The notice appears only when a key is saved, its origin is known and non-empty, and it
        // differs from the endpoint's origin. A saved origin of "" means the key goes nowhere, so
        // only the endpoint is named. Otherwise both are named: saved origin A and endpoint B read
        // "only sent to A … to use it with B".
        if (input.hasSavedAPIKey && input.savedKeyOrigin && !endpointOrigin.isEmpty()
            && *input.savedKeyOrigin != endpointOrigin)
            view.keyOriginNotice =
                input.savedKeyOrigin->isEmpty()
                    ? t("Your saved key is not sent to %1 until you save it again.",
                        "Kayıtlı anahtarınız, yeniden kaydedene kadar %1 adresine gönderilmez.")
                          .arg(endpointOrigin)
                    : t("Your saved key is only sent to %1. To use it with %2, save it again.",
                        "Kayıtlı anahtarınız yalnızca %1 adresine gönderilir. %2 ile kullanmak için yeniden kaydedin.")
                          .arg(*input.savedKeyOrigin, endpointOrigin);
        // `none` leaves the feedback empty, which hides the line.
        switch (input.feedback) {
        case Feedback::none:
            break;
        case Feedback::saved:
            view.feedback = t("API key saved.", "API anahtarı kaydedildi.");
            break;
        case Feedback::removed:
            view.feedback = t("API key removed.", "API anahtarı silindi.");
            break;
        case Feedback::saveFailed:
            view.feedback = t("API key could not be saved.", "API anahtarı kaydedilemedi.");
            break;
        case Feedback::removeFailed:
            view.feedback = t("API key could not be removed.", "API anahtarı silinemedi.");
            break;
        }
        // Only the two failure results are drawn in danger. The success colour is also set for
        // `none`, but it is not visible while the text is empty.
        const bool failed = input.feedback == Feedback::saveFailed || input.feedback == Feedback::removeFailed;
        view.feedbackColor = failed ? TaviGlassTokens::danger() : TaviGlassTokens::success();
    } else if (input.provider == TaviAIProvider::brimsteadCredits) {
        view.showCreditsHint = true;
        // The signed-in state sets symbol, tint and text together. Signed out uses the accent
        // colour instead of success.
        view.hintSymbol = input.isSignedIn ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("info.circle");
        view.hintTint = input.isSignedIn ? TaviGlassTokens::success() : input.accent;
        view.hintText = input.isSignedIn
                            ? t("Connected automatically with your Brimstead account.",
                                "Brimstead hesabınızla otomatik olarak çalışır.")
                            : t("Sign in to Brimstead above — no separate API key needed.",
                                "Yukarıdan Brimstead hesabınıza giriş yapın — ayrıca API anahtarı gerekmez.");
    }
    return view;
}
