#pragma once

#include "TaviKit/Localization/TaviError.h"

#include <QString>

enum class TaviLocalizationErrorKind { readFailed, decompressionFailed, decodingFailed };

struct TaviLocalizationErrorPayload {
    QString path{};
    QString detail{};
    bool operator==(const TaviLocalizationErrorPayload &) const = default;
};

// Why an override pack could not be loaded.
class TaviLocalizationError
    : public TaviErrorOf<TaviLocalizationError, TaviLocalizationErrorKind, TaviLocalizationErrorPayload>
{
public:
    TaviLocalizationError(Kind kind, const QString &path, const QString &detail) : TaviErrorOf(kind, {path, detail}) {}

    QString path() const { return payload().path; }
    QString detail() const { return payload().detail; }

private:
    friend TaviErrorOf;
    static QString describe(Kind kind, const Payload &payload, TaviLanguage language);
};
