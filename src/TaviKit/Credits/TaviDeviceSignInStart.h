#pragma once

#include "TaviKit/Utilities/TaviJsonDecoder.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The gateway's answer to the start of a device-code sign-in. Every member is required.
struct TaviDeviceSignInStart
{
    QString deviceCode;              // "device_code"
    QString userCode;                // "user_code"
    QString verificationURI;         // "verification_uri"
    QString verificationURIComplete; // "verification_uri_complete"
    qint64 expiresIn = 0;            // "expires_in", seconds
    qint64 interval = 0;             // "interval", seconds

    bool operator==(const TaviDeviceSignInStart &) const = default;

    // Throws TaviJSONDecodingError.
    static TaviDeviceSignInStart decode(const TaviJsonDecoder &json);
    QByteArray toJson() const;
};
