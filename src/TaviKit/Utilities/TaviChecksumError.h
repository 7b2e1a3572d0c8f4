#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TaviChecksumErrorKind { attributesUnreadable, openFailed, readFailed };

struct TaviChecksumErrorPayload {
    QString path{};
    QString detail{};
    bool operator==(const TaviChecksumErrorPayload &) const = default;
};

// A file that could not be checksummed.
class TaviChecksumError : public TaviErrorOf<TaviChecksumError, TaviChecksumErrorKind, TaviChecksumErrorPayload>
{
public:
    TaviChecksumError(Kind kind, const QString &path, const QString &detail) : TaviErrorOf(kind, {path, detail}) {}

    QString path() const { return payload().path; }

private:
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
