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

    // The shown item named `name` in the chat panel (the user's rows hold hidden copies of the
    // reply's controls); null while there is none.
    function shownInPanel(name, within) {
        const item = within === undefined ? scene.findPanel(overlay) : within
        if (!item || !item.visible)
            return null
        if (item.objectName === name)
            return item
        for (let index = 0; index < item.children.length; ++index) {
            const found = scene.shownInPanel(name, item.children[index])
            if (found)
                return found
        }
        return null
    }

    function findPanel(item) {
        if (item.objectName === "chatPanel")
            return item
        for (let index = 0; index < item.children.length; ++index) {
            const found = scene.findPanel(item.children[index])
            if (found)
                return found
        }
        return null
    }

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
