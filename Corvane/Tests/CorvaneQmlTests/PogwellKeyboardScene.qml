// A page with one control under the assistant overlay, on the fixture's model and the window's
// shortcuts, for the overlay's keyboard and screen reader tests. The chat starts empty.
import QtQuick
import Corvane
import CorvaneTest

Item {
    id: scene

    property alias overlay: overlay
    property alias pageButton: pageButton
    property bool configured: true

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: CVTheme.content
    }

    CVButton {
        id: pageButton
        objectName: "pageButton"
        x: 20
        y: 20
        title: L10n.string("common.close")
    }

    PogwellOverlay {
        id: overlay
        anchors.fill: parent
        model: PogwellFixture.makeModel(scene.configured)
        isOpen: AppNavigator.assistantPanelOpen
        onOpenRequested: open => AppNavigator.assistantPanelOpen = open
        reduceMotion: true
    }

    ShellShortcuts {}

    Component.onCompleted: overlay.model.chat.clear()
}
