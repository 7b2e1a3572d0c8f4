#pragma once

#include "QuillonQmlScene.h"

#include <QByteArray>

// A dark host window holding the AI settings card, 560 points wide; the host grows with the card.
inline QByteArray aiSettingsHostDocument()
{
    return QuillonQmlScene::kitDocument(R"(
Rectangle {
    id: host
    required property TaviAIUnifiedSettingsCardModel cardModel
    width: 592
    height: card.height + 32
    color: "#0b0e1c"
    TaviAIUnifiedSettingsCard {
        id: card
        objectName: "aiSettingsCard"
        x: 16
        y: 16
        width: 560
        cardModel: host.cardModel
    }
}
)");
}
