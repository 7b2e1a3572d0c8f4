#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TaviFeedbackErrorKind {
    tooManyScreenshots,
    screenshotTooLarge,
    serverRejected,
    networkFailure,
    invalidEndpoint,
    invalidEmail,
    messageTooShort,
};

struct TaviFeedbackErrorPayload {
    int number = 0; // max or maxMB
    QString detail{}; // serverRejected, networkFailure
    bool operator==(const TaviFeedbackErrorPayload &) const = default;
};

// Why a feedback could not be sent. Form checks fail before anything is sent;
// `networkFailure` and `serverRejected` come after.
class TaviFeedbackError : public TaviErrorOf<TaviFeedbackError, TaviFeedbackErrorKind, TaviFeedbackErrorPayload>
{
public:
    static TaviFeedbackError tooManyScreenshots(int max) { return {Kind::tooManyScreenshots, {.number = max}}; }
    static TaviFeedbackError screenshotTooLarge(int maxMB) { return {Kind::screenshotTooLarge, {.number = maxMB}}; }
    static TaviFeedbackError serverRejected(const QString &detail) { return {Kind::serverRejected, {.detail = detail}}; }
    static TaviFeedbackError networkFailure(const QString &detail) { return {Kind::networkFailure, {.detail = detail}}; }
    static TaviFeedbackError invalidEndpoint() { return {Kind::invalidEndpoint, {}}; }
    static TaviFeedbackError invalidEmail() { return {Kind::invalidEmail, {}}; }
    static TaviFeedbackError messageTooShort() { return {Kind::messageTooShort, {}}; }

    int number() const { return payload().number; }
    const QString &detail() const { return payload().detail; }

private:
    TaviFeedbackError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
