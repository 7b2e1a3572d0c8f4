#pragma once

#include "QuillonQmlScene.h"

#include <QByteArray>

// A dark host window holding the AI settings card, `cardWidth` points wide (560 unless said); the
// host grows with the card.
inline QByteArray aiSettingsHostDocument(int cardWidth = 560)
{
    return QuillonQmlScene::kitDocument(QByteArray(R"(
Rectangle {
    id: host
    required property TaviAIUnifiedSettingsCardModel cardModel
    width: card.width + 32
    height: card.height + 32
    color: "#0b0e1c"
    TaviAIUnifiedSettingsCard {
        id: card
        objectName: "aiSettingsCard"
        x: 16
        y: 16
        width: CARD_WIDTH
        cardModel: host.cardModel
    }
}
)").replace("CARD_WIDTH", QByteArray::number(cardWidth)));
}
