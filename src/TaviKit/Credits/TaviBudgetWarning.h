#pragma once

#include "TaviKit/Utilities/TaviJsonDecoder.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One warning the gateway raises about budgets or the balance. Every member is required but
// "app".
struct TaviBudgetWarning
{
    QString kind;                 // "kind"
    QString severity;             // "severity"
    std::optional<QString> app{}; // "app"
    QString message;              // "message"

    bool operator==(const TaviBudgetWarning &) const = default;

    // kind|severity|app|message, an absent app written as the empty text.
    QString id() const;
    // The severity is "critical" in any letter case.
    bool isCritical() const;

    // Throws TaviJSONDecodingError.
    static TaviBudgetWarning decode(const TaviJsonDecoder &json);
    QByteArray toJson() const;
};
