/*
 * Maps Qt's reply error codes onto the error kinds and gives each kind an English and a Turkish
 * description. fromNetworkError keeps the raw code and Qt's detail in the payload whichever kind
 * it picks. describe is private and left to the friend TaviErrorOf; it chooses the text by kind
 * and shows the detail only for other.
 */
#include "TaviKit/Utilities/TaviURLError.h"

#include "TaviKit/Localization/TaviText.h"

#include <QNetworkReply>

TaviURLError TaviURLError::fromNetworkError(int networkError, const QString &detail)
{
    // Codes without a case here, OperationCanceledError and ProtocolFailure among them, stay
    // other; the cancelled kind comes only from cancelled().
    Kind kind = Kind::other;
    switch (static_cast<QNetworkReply::NetworkError>(networkError)) {
    case QNetworkReply::ConnectionRefusedError:
        kind = Kind::cannotConnectToHost;
        break;
    case QNetworkReply::RemoteHostClosedError:
        kind = Kind::networkConnectionLost;
        break;
    case QNetworkReply::HostNotFoundError:
        kind = Kind::cannotFindHost;
        break;
    case QNetworkReply::TimeoutError:
        kind = Kind::timedOut;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        kind = Kind::secureConnectionFailed;
        break;
    default:
        break;
    }
    // The raw code is kept even when a kind was found, so ConnectionRefusedError (1) gives
    // cannotConnectToHost with networkError() still 1.
    return {kind, {.networkError = networkError, .detail = detail}};
}

QString TaviURLError::describe(Kind kind, const Payload &payload, TaviLanguage language)
{
    // taviText is given the English text first and the Turkish second and picks one by language.
    switch (kind) {
    case Kind::cancelled:
        return taviText(QStringLiteral("The request was cancelled."), QStringLiteral("İstek iptal edildi."), language);
    case Kind::timedOut:
        return taviText(QStringLiteral("The request timed out."), QStringLiteral("İstek zaman aşımına uğradı."),
                        language);
    case Kind::cannotConnectToHost:
        return taviText(QStringLiteral("Could not connect to the server."), QStringLiteral("Sunucuya bağlanılamadı."),
                        language);
    case Kind::networkConnectionLost:
        return taviText(QStringLiteral("The network connection was lost."), QStringLiteral("Ağ bağlantısı koptu."),
                        language);
    case Kind::cannotFindHost:
        return taviText(QStringLiteral("A server with the specified hostname could not be found."),
                        QStringLiteral("Belirtilen ada sahip bir sunucu bulunamadı."), language);
    case Kind::secureConnectionFailed:
        return taviText(QStringLiteral("A secure connection to the server cannot be made."),
                        QStringLiteral("Sunucuyla güvenli bağlantı kurulamadı."), language);
    case Kind::other:
        // Only this kind shows Qt's detail, which stays English in both languages; an empty detail
        // gives "A network error occurred ()."
        return taviText(QStringLiteral("A network error occurred (") + payload.detail + QStringLiteral(")."),
                        QStringLiteral("Bir ağ hatası oluştu (") + payload.detail + QStringLiteral(")."), language);
    }
    // Reached only for a value outside the enumerators, which gets the empty text.
    return {};
}
