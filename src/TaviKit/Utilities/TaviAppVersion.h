#pragma once

#include "TaviKit/Platform/TaviBundle.h"
#include "TaviKit/Utilities/TaviSemVer.h"

#include <QString>

#include <optional>

// The running application's marketing version and build number.
struct TaviAppVersion
{
    QString shortVersion; // "1.0.0"
    QString buildNumber;  // "100"

    bool operator==(const TaviAppVersion &other) const = default;

    // CFBundleShortVersionString and CFBundleVersion of the bundle, trimmed; a
    // missing, non-text or blank value takes its fallback as passed. Never fails.
    static TaviAppVersion current(const TaviBundle &bundle = TaviBundle::main(),
                                  const QString &fallbackVersion = QStringLiteral("1.0.0"),
                                  const QString &fallbackBuild = QStringLiteral("100"));

    QString tag() const;             // "v1.0.0"
    QString detailedDisplay() const; // "v1.0.0 (100)"
    std::optional<TaviSemVer> semVer() const;
};
