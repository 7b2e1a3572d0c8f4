#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TorDaemonErrorKind { launchFailed, homebrewInstallFailed, binaryNotFound, homebrewNotFound };

struct TorDaemonErrorPayload {
    QString detail{}; // launchFailed, homebrewInstallFailed
    bool operator==(const TorDaemonErrorPayload &) const = default;
};

// Errors of the daemon supervisor; descriptions follow the interface language
// at the moment they are asked for.
class TorDaemonError : public TaviErrorOf<TorDaemonError, TorDaemonErrorKind, TorDaemonErrorPayload>
{
public:
    static TorDaemonError launchFailed(const QString &text) { return {Kind::launchFailed, {text}}; }
    static TorDaemonError homebrewInstallFailed(const QString &text) { return {Kind::homebrewInstallFailed, {text}}; }
    static TorDaemonError binaryNotFound() { return {Kind::binaryNotFound, {}}; }
    static TorDaemonError homebrewNotFound() { return {Kind::homebrewNotFound, {}}; }

    QString detail() const { return payload().detail; }

private:
    TorDaemonError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
