/*
 * Builds the user-facing text for each kind of AI client error, in English or Turkish through
 * taviText. It picks the text by kind and reads only the payload fields that kind fills. The two
 * credit cases name the portal host read from TaviCreditsEndpoints on each call. They end with the
 * detail in parentheses when the detail is not blank, while HTTP errors read the same in every
 * language.
 */
#include "TaviKit/AI/TaviAIClientError.h"

#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Localization/TaviText.h"

namespace {

// " (<detail>)" for a detail that is not blank.
QString detailSuffix(const std::optional<QString> &detail)
{
    // A missing detail and a blank one both give an empty suffix: a detail of "  quota  " gives "
    // (quota)", and one of "   " gives nothing.
    const QString trimmed = detail ? detail->trimmed() : QString();
    return trimmed.isEmpty() ? QString() : QStringLiteral(" (") + trimmed + QLatin1Char(')');
}

} // namespace

QString TaviAIClientError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    // The host is read anew on every call, even for kinds that never use it, so a changed portal
    // host shows in the next message.
    const QString host = TaviCreditsEndpoints::defaultPortalHost();
    switch (kind) {
    case Kind::appBudgetExceeded: {
        // A blank app name counts as no name, so the text falls back to "This app" / "Bu uygulama"
        // instead of starting with spaces.
        const QString app = payload.app ? payload.app->trimmed() : QString();
        const QString enTail = QStringLiteral(" reached its Brimstead credit spending limit. Increase or remove the limit "
                                              "from the Credits menu or ")
                               + host + QStringLiteral("/en/usage, or switch to your own API key / local Ollama.");
        const QString trTail = QStringLiteral(" için belirlediğiniz Brimstead kredi harcama limitine ulaşıldı. Üst "
                                              "çubuktaki Kredi menüsünden veya ")
                               + host
                               + QStringLiteral("/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / "
                                                "yerel Ollama'ya geçebilirsiniz.");
        // The app name comes first in both languages because the Turkish sentence also opens with
        // the subject.
        const QString text = app.isEmpty()
                                 ? taviText(QStringLiteral("This app") + enTail, QStringLiteral("Bu uygulama") + trTail,
                                            language)
                                 : taviText(app + enTail, app + trTail, language);
        return text + detailSuffix(payload.detail);
    }
    case Kind::insufficientCredits:
        return taviText(QStringLiteral("Insufficient Brimstead Credits. Top up at ") + host
                            + QStringLiteral("/en/credits or switch to your own API key / local Ollama."),
                        QStringLiteral("Brimstead Krediniz yetersiz. ") + host
                            + QStringLiteral("/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel "
                                             "Ollama'ya geçebilirsiniz."),
                        language)
               + detailSuffix(payload.detail);
    case Kind::httpError:
        // This text is not localized: status 503 with message "busy" reads "HTTP 503: busy", and
        // an empty message leaves "HTTP 503: ".
        return QStringLiteral("HTTP ") + QString::number(payload.statusCode) + QStringLiteral(": ") + payload.message;
    case Kind::providerError:
        return taviText(QStringLiteral("The provider reported an error: "), QStringLiteral("Sağlayıcı bir hata bildirdi: "),
                        language)
               + payload.message;
    case Kind::invalidEndpoint:
        return taviText(QStringLiteral("Invalid AI endpoint URL."), QStringLiteral("Geçersiz AI uç noktası adresi."),
                        language);
    case Kind::missingAPIKey:
        return taviText(QStringLiteral("API key or Brimstead credit token is required for this provider."),
                        QStringLiteral("Bu sağlayıcı için API anahtarı veya Brimstead kredi jetonu gereklidir."),
                        language);
    case Kind::emptyResponse:
        return taviText(QStringLiteral("Provider returned an empty response."),
                        QStringLiteral("Sağlayıcı boş yanıt döndürdü."), language);
    }
    // Reached only for a Kind value outside the enumerators, which gets an empty string.
    return {};
}
