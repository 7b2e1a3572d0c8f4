#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TaviURLErrorKind {
    cancelled,              // the caller cancelled the request
    timedOut,               // no answer within the request's time limit
    cannotConnectToHost,    // the connection was refused
    networkConnectionLost,  // the connection closed or was reset while the answer came
    cannotFindHost,         // the host name did not resolve
    secureConnectionFailed, // the TLS handshake failed
    other,                  // any other failure of the transport
};

struct TaviURLErrorPayload {
    int networkError = 0; // QNetworkReply::NetworkError, 0 for a cancellation
    QString detail{};     // Qt's text of the failure (English)
    bool operator==(const TaviURLErrorPayload &) const = default;
};

// A request that ended without a whole answer: the transport failed, the time ran out, or the
// caller cancelled it. `isCancellation()` tells the last apart, so callers can stay silent about it.
class TaviURLError : public TaviErrorOf<TaviURLError, TaviURLErrorKind, TaviURLErrorPayload>
{
public:
    static TaviURLError cancelled() { return {Kind::cancelled, {}}; }
    static TaviURLError timedOut(const QString &detail = {}) { return {Kind::timedOut, {.networkError = 4, .detail = detail}}; }
    // The error of a finished reply (`networkError` a QNetworkReply::NetworkError that is not
    // NoError); a time limit that ran out is `timedOut` whatever Qt reported.
    static TaviURLError fromNetworkError(int networkError, const QString &detail);

    bool isCancellation() const { return kind() == Kind::cancelled; }
    int networkError() const { return payload().networkError; }
    const QString &detail() const { return payload().detail; }

private:
    TaviURLError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
