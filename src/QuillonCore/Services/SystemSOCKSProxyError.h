#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class SystemSOCKSProxyErrorKind { commandFailed, noActiveNetworkService };

struct SystemSOCKSProxyErrorPayload {
    // The detail of `commandFailed`: the tool's standard error text, or what the guard found.
    QString detail{};
    bool operator==(const SystemSOCKSProxyErrorPayload &) const = default;
};

// A failure of the system proxy guard. The description is chosen in the interface language
// when it is read.
class SystemSOCKSProxyError
    : public TaviErrorOf<SystemSOCKSProxyError, SystemSOCKSProxyErrorKind, SystemSOCKSProxyErrorPayload>
{
public:
    static SystemSOCKSProxyError commandFailed(const QString &detail) { return {Kind::commandFailed, {detail}}; }
    static SystemSOCKSProxyError noActiveNetworkService() { return {Kind::noActiveNetworkService, {}}; }

    QString detail() const { return payload().detail; }

private:
    SystemSOCKSProxyError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
