#pragma once

#include "QuillonQmlScene.h"

#include <QByteArray>
#include <QSize>

// A small dark host window with the credits pill at its top left, room below it for the wallet,
// and the presenter as its one required property.
inline QByteArray creditsPillHostDocument()
{
    return QuillonQmlScene::kitDocument(R"(
Rectangle {
    id: host
    required property TaviCreditsHeaderPillPresenter presenter
    color: "#0b0e1c"
    TaviCreditsHeaderPill {
        objectName: "pill"
        x: 24
        y: 16
        presenter: host.presenter
    }
}
)");
}

inline constexpr QSize creditsHostSize{420, 900};
