#pragma once

#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>

// One copy-ready recipe that sends a tool's traffic through the local tor.
struct TorAppProfile
{
    QString id;
    QString name;
    QString symbolName;
    QString categoryEN;
    QString categoryTR;
    QString summaryEN;
    QString summaryTR;
    QString snippet;
    bool usesHTTPBridge = false;
    // The snippet for Turkish when it holds words for people (a settings recipe); empty for a
    // command, which reads the same in every language.
    QString snippetTR;

    QString category(TaviLanguage language) const;
    QString summary(TaviLanguage language) const;
    QString localizedSnippet(TaviLanguage language) const;

    bool operator==(const TorAppProfile &other) const = default;
};
