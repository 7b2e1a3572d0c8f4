#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TaviJSONDecodingErrorKind {
    keyNotFound,   // a required member is missing
    valueNotFound, // a required member is null
    typeMismatch,  // a member has another JSON type, or a number is out of the field's range
    dataCorrupted, // the bytes are not JSON, or not the JSON value expected at the top
};

struct TaviJSONDecodingErrorPayload {
    // Where decoding stopped: member keys joined by ".", array positions as "[n]"
    // ("app_budgets[1].app"); empty for the top-level value.
    QString codingPath{};
    bool operator==(const TaviJSONDecodingErrorPayload &) const = default;
};

// JSON that does not decode as the record a caller expects: a missing, null or mistyped
// member, or bytes that are not the JSON expected. It names the place where decoding stopped.
class TaviJSONDecodingError
    : public TaviErrorOf<TaviJSONDecodingError, TaviJSONDecodingErrorKind, TaviJSONDecodingErrorPayload>
{
public:
    static TaviJSONDecodingError keyNotFound(const QString &path) { return {Kind::keyNotFound, {path}}; }
    static TaviJSONDecodingError valueNotFound(const QString &path) { return {Kind::valueNotFound, {path}}; }
    static TaviJSONDecodingError typeMismatch(const QString &path) { return {Kind::typeMismatch, {path}}; }
    static TaviJSONDecodingError dataCorrupted(const QString &path = {}) { return {Kind::dataCorrupted, {path}}; }

    const QString &codingPath() const { return payload().codingPath; }

private:
    TaviJSONDecodingError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
