import QtQuick
import TaviKit

// A hairline between the parts of a credits view.
Rectangle {
    implicitHeight: 1
    color: TaviDesign.borderSubtle
}
