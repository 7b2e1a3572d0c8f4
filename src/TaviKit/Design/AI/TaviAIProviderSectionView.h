#pragma once

#include "TaviKit/AI/TaviAIProvider.h"
#include "TaviKit/Design/AI/TaviAIProviderTileView.h"
#include "TaviKit/Localization/TaviLanguage.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

// The provider and own-key section: the explanation with the optional Carrowen button, the three
// provider tiles, and under them the own-key block (OpenAI-compatible), the credits hint (credits
// gateway) or nothing (local Ollama).
struct TaviAIProviderSectionView
{
    Q_GADGET
    QML_VALUE_TYPE(aiProviderSectionView)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool expanded MEMBER expanded)
    Q_PROPERTY(QString explanation MEMBER explanation)
    Q_PROPERTY(bool showCarrowen MEMBER showCarrowen)
    Q_PROPERTY(QString carrowenText MEMBER carrowenText)
    Q_PROPERTY(QList<TaviAIProviderTileView> tiles MEMBER tiles)
    Q_PROPERTY(bool showKeyBlock MEMBER showKeyBlock)
    Q_PROPERTY(QString keyLabel MEMBER keyLabel)
    Q_PROPERTY(bool showSavedBadge MEMBER showSavedBadge)
    Q_PROPERTY(QString savedBadgeText MEMBER savedBadgeText)
    Q_PROPERTY(QString keyPlaceholder MEMBER keyPlaceholder)
    Q_PROPERTY(QString keyInput MEMBER keyInput)
    Q_PROPERTY(QString saveText MEMBER saveText)
    Q_PROPERTY(bool saveEnabled MEMBER saveEnabled)
    Q_PROPERTY(bool showClear MEMBER showClear)
    Q_PROPERTY(QString clearText MEMBER clearText)
    Q_PROPERTY(QString keyOriginNotice MEMBER keyOriginNotice)
    Q_PROPERTY(QString feedback MEMBER feedback)
    Q_PROPERTY(QColor feedbackColor MEMBER feedbackColor)
    Q_PROPERTY(bool showCreditsHint MEMBER showCreditsHint)
    Q_PROPERTY(QString hintSymbol MEMBER hintSymbol)
    Q_PROPERTY(QColor hintTint MEMBER hintTint)
    Q_PROPERTY(QString hintText MEMBER hintText)

public:
    QString title{};
    bool expanded = false;
    QString explanation{};
    bool showCarrowen = false;
    QString carrowenText{};
    QList<TaviAIProviderTileView> tiles{};
    bool showKeyBlock = false;
    QString keyLabel{};
    bool showSavedBadge = false;
    QString savedBadgeText{};
    QString keyPlaceholder{};
    QString keyInput{};
    QString saveText{};
    bool saveEnabled = false;
    bool showClear = false;
    QString clearText{};
    // Where the saved key goes, when that is not the configured endpoint; "" hides the line.
    QString keyOriginNotice{};
    QString feedback{}; // "" hides the line
    QColor feedbackColor{};
    bool showCreditsHint = false;
    QString hintSymbol{};
    QColor hintTint{};
    QString hintText{};

    bool operator==(const TaviAIProviderSectionView &) const = default;

    // What the last Save or Clear did.
    enum class Feedback { none, saved, removed, saveFailed, removeFailed };

    struct Input {
        TaviAIProvider provider;
        bool expanded = false;
        bool hasSavedAPIKey = false;
        // The origin the saved key may go to ("": nowhere); none: unknown.
        std::optional<QString> savedKeyOrigin{};
        QString endpointURL{};
        bool canClear = false;
        bool canConnectCarrowen = false;
        bool isSignedIn = false;
        QString keyInput;
        Feedback feedback = Feedback::none;
        TaviLanguage language;
        QColor accent;
    };
    static TaviAIProviderSectionView present(const Input &input);

    // The key-format hint shown while no key is saved.
    static QString unsavedKeyPlaceholder();
};
