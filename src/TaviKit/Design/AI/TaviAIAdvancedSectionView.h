#pragma once

#include "TaviKit/AI/TaviAIConfig.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QString>
#include <QtQml/qqml.h>

// The advanced section: the catalogue line with the Update Model List button, and the endpoint
// and model fields that write the configuration as typed, with the provider's defaults as
// placeholders.
struct TaviAIAdvancedSectionView
{
    Q_GADGET
    QML_VALUE_TYPE(aiAdvancedSectionView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool expanded MEMBER expanded)
    Q_PROPERTY(QString catalogLine MEMBER catalogLine)
    Q_PROPERTY(QString refreshText MEMBER refreshText)
    Q_PROPERTY(bool syncing MEMBER syncing)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QString endpointLabel MEMBER endpointLabel)
    Q_PROPERTY(QString endpointText MEMBER endpointText)
    Q_PROPERTY(QString endpointPlaceholder MEMBER endpointPlaceholder)
    Q_PROPERTY(QString modelLabel MEMBER modelLabel)
    Q_PROPERTY(QString modelText MEMBER modelText)
    Q_PROPERTY(QString modelPlaceholder MEMBER modelPlaceholder)

public:
    QString title{};
    bool expanded = false;
    QString catalogLine{}; // "2026.05 · 42 models · 1 local installed"
    QString refreshText{};
    bool syncing = false; // the button is disabled and shows a spinner
    QString heading{};
    QString endpointLabel{};
    QString endpointText{};
    QString endpointPlaceholder{};
    QString modelLabel{};
    QString modelText{};
    QString modelPlaceholder{};

    bool operator==(const TaviAIAdvancedSectionView &) const = default;

    struct Input {
        const TaviAIConfig &config;
        bool expanded = false;
        QString catalogVersion;
        qsizetype rowCount = 0;
        qsizetype localModelCount = 0;
        bool syncing = false;
        TaviLanguage language;
    };
    static TaviAIAdvancedSectionView present(const Input &input);
};
