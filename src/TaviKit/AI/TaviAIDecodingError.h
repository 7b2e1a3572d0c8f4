#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

#include <utility>

enum class TaviAIDecodingErrorKind {
    keyNotFound,   // a required member is missing
    valueNotFound, // a required member is null
    typeMismatch,  // a member has another JSON type, or an integer is not whole or out of range
    dataCorrupted, // the bytes are not JSON, or the top-level value is not an object
};

struct TaviAIDecodingErrorPayload {
    // Where decoding stopped: member keys joined by ".", list positions as "[n]"
    // ("models[2].capabilities.audioOutput"); empty for the top-level value.
    QString codingPath{};
    bool operator==(const TaviAIDecodingErrorPayload &) const = default;
};

// A catalogue record that does not decode. Nothing shows it to the user; it names the place
// where decoding stopped, for logs and tests. English only.
class TaviAIDecodingError
    : public TaviErrorOf<TaviAIDecodingError, TaviAIDecodingErrorKind, TaviAIDecodingErrorPayload>
{
public:
    static TaviAIDecodingError keyNotFound(const QString &path) { return {Kind::keyNotFound, {path}}; }
    static TaviAIDecodingError valueNotFound(const QString &path) { return {Kind::valueNotFound, {path}}; }
    static TaviAIDecodingError typeMismatch(const QString &path) { return {Kind::typeMismatch, {path}}; }
    static TaviAIDecodingError dataCorrupted(const QString &path = {}) { return {Kind::dataCorrupted, {path}}; }

    const QString &codingPath() const { return payload().codingPath; }

private:
    TaviAIDecodingError(Kind kind, Payload payload) : TaviErrorOf(kind, std::move(payload)) {}
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload);
};
