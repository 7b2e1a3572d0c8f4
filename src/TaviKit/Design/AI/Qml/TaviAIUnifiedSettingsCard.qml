import QtQuick
import TaviKit

// The kit's AI settings card: credits and budget, quick picks, all models, provider and own key,
// and advanced settings, always in this order. Each time it is shown it asks its stores to
// refresh (the model does the work; see TaviAIUnifiedSettingsCardModel).
Column {
    id: card

    required property TaviAIUnifiedSettingsCardModel cardModel

    spacing: 12

    Component.onCompleted: if (visible) cardModel.appeared()
    onVisibleChanged: visible ? cardModel.appeared() : cardModel.disappeared()
    Component.onDestruction: if (cardModel) cardModel.disappeared()

    TaviAICreditsCard {
        objectName: "creditsSection"
        width: card.width
        cardModel: card.cardModel
    }

    TaviAIQuickPicksCard {
        objectName: "quickPicksSection"
        width: card.width
        cardModel: card.cardModel
    }

    TaviAIModelListSection {
        objectName: "modelListSection"
        width: card.width
        cardModel: card.cardModel
    }

    TaviAIProviderSection {
        objectName: "providerSection"
        width: card.width
        cardModel: card.cardModel
    }

    TaviAIAdvancedSection {
        objectName: "advancedSection"
        width: card.width
        cardModel: card.cardModel
    }
}
