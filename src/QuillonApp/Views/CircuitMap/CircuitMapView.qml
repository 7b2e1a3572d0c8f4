import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TaviKit
import QuillonViews

// The Studio's first tab: the missing-tor banner while no `tor` was found, then the
// connection hero card, the live circuit topology and the exit-country selector, in a
// vertical scroll view. Texts and rules come from CircuitMapBackend; the controls call
// view-model actions. The root view makes it anew each time its tab is selected.
Item {
    id: root

    required property TorStudioViewModel viewModel
    required property color accent

    objectName: "circuitMapView"

    CircuitMapBackend {
        id: mapBackend
        viewModel: root.viewModel
    }

    StudioTabScroll {
        objectName: "circuitMapScroll"

        CircuitMapBanner {
            Layout.fillWidth: true
            visible: mapBackend.banner.visible
            backend: mapBackend
            accent: root.accent
        }

        CircuitMapHeroCard {
            Layout.fillWidth: true
            backend: mapBackend
            viewModel: root.viewModel
            accent: root.accent
        }

        CircuitMapTopologyCard {
            Layout.fillWidth: true
            backend: mapBackend
            viewModel: root.viewModel
            accent: root.accent
        }

        CircuitMapExitCard {
            Layout.fillWidth: true
            backend: mapBackend
            viewModel: root.viewModel
            accent: root.accent
        }
    }
}
