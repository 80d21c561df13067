// A plain-style button: its content (the default property: a symbol, a text, a row of them) with
// no face of its own. It takes keyboard focus in reading order with the accent focus ring, and a
// click, Space or Return emits `clicked`; the Menu key or Shift+F10 emits `contextMenuRequested`.
// Assistive technologies see one button named `title`, described by `help`.
import QtQuick
import Corvane

Item {
    id: button

    property string title
    property string help
    property real cornerRadius: CVTheme.radiusSmall
    default property alias content: contentArea.data

    signal clicked()
    signal contextMenuRequested()

    function activate() {
        if (button.enabled)
            button.clicked()
    }

    implicitWidth: contentArea.childrenRect.width
    implicitHeight: contentArea.childrenRect.height
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: title
    // A help that only repeats the name would be read twice.
    Accessible.description: help !== Accessible.name ? help : ""
    Accessible.onPressAction: button.activate()
    Keys.onSpacePressed: button.activate()
    Keys.onReturnPressed: button.activate()
    Keys.onEnterPressed: button.activate()
    Keys.onPressed: event => {
        if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
            button.contextMenuRequested()
            event.accepted = true
        }
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    CVFocusRing {
        cornerRadius: button.cornerRadius
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activate()
    }
}
