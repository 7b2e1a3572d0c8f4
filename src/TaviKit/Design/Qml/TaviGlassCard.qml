import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A translucent white card with a hairline border. Put one content item inside;
// it is padded by `padding` on every edge.
Pane {
    id: card

    property real cornerRadius: 16

    padding: 16

    background: Rectangle {
        objectName: "glassCardBackground"
        radius: card.cornerRadius
        color: TaviDesign.surface1
        border.width: 1
        border.color: TaviDesign.borderSubtle
    }
}
