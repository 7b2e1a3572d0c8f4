/*
 * Turns a credits error's kind and payload into the text shown to the user, in the requested
 * language. Most kinds pick between two fixed texts through `taviText`. Three of them take the
 * portal host from `defaultPortalHost()`, so the texts change with the default portal URL. A
 * server error and a sign-in failure are built from the payload alone and read the same in every
 * language.
 */
#include "TaviKit/Credits/TaviCreditsError.h"

#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Localization/TaviText.h"

QString TaviCreditsError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    // The host is read once per call and is shared by the three texts that name it.
    const QString host = TaviCreditsEndpoints::defaultPortalHost();
    switch (kind) {
    // The text ignores `availableMicros`, so every insufficient-credits error reads the same.
    case Kind::insufficientCredits:
        return taviText(QStringLiteral("Insufficient Brimstead Credits. Top up at ") + host
                            + QStringLiteral(" or switch to your own API key / local Ollama."),
                        QStringLiteral("Brimstead Krediniz yetersiz. ") + host
                            + QStringLiteral(" üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel "
                                             "Ollama'ya geçebilirsiniz."),
                        language);
    case Kind::serverError:
        // A status of 503 with the message "busy" gives "HTTP 503: busy"; when no HTTP answer
        // came, the text starts with "HTTP 0:".
        return QStringLiteral("HTTP ") + QString::number(payload.status) + QStringLiteral(": ") + payload.message;
    case Kind::signInFailed:
        // The message is returned exactly as given and is not translated.
        return payload.message;
    case Kind::invalidGatewayURL:
        return taviText(QStringLiteral("Invalid Brimstead API gateway URL."),
                        QStringLiteral("Geçersiz Brimstead API geçit adresi."), language);
    case Kind::notSignedIn:
        return taviText(QStringLiteral("Connect your ") + host + QStringLiteral(" account first to use Brimstead Credits."),
                        QStringLiteral("Brimstead Kredisi kullanmak için önce ") + host
                            + QStringLiteral(" hesabınızı bağlayın."),
                        language);
    case Kind::unauthorized:
        return taviText(QStringLiteral("Your Brimstead session expired. Please reconnect your ") + host
                            + QStringLiteral(" account."),
                        QStringLiteral("Brimstead oturumunuzun süresi doldu. Lütfen ") + host
                            + QStringLiteral(" hesabınızı yeniden bağlayın."),
                        language);
    case Kind::signInTimedOut:
        return taviText(QStringLiteral("Browser sign-in timed out. Please try connecting again."),
                        QStringLiteral("Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin."),
                        language);
    case Kind::signInCancelled:
        return taviText(QStringLiteral("Sign-in was cancelled."), QStringLiteral("Hesap bağlantısı iptal edildi."),
                        language);
    }
    // Reached only for a `Kind` value outside the listed enumerators, such as an integer cast to
    // `Kind`, and gives the empty text.
    return {};
}
