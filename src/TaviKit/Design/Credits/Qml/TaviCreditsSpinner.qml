import QtQuick
import QtQuick.Controls.Basic
import TaviKit

// A small spinner that turns only while it is shown, in `tint`.
BusyIndicator {
    property color tint: TaviDesign.textSecondary
    property real size: 12

    width: size
    height: size
    padding: 0
    running: visible
    palette.dark: tint
}
