// One round window button: a 12-point disc in a 14-point square with its symbol drawn on hover.
// It takes keyboard focus like any button, with the accent ring around the disc.
import QtQuick
import Corvane

Item {
    id: button

    enum Kind { Close, Minimize, Zoom }
    readonly property int side: 14

    property int kind: WindowButton.Close
    property color fill: CVTheme.danger
    property bool active: true
    property bool showsSymbol: false
    property string accessibleName

    signal clicked()

    width: side
    height: side

    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    Rectangle {
        id: disc
        anchors.centerIn: parent
        width: 12
        height: 12
        radius: 6
        color: button.active ? button.fill : CVTheme.border
        border.width: 0.5
        border.color: CVTheme.subtleBorder

        Rectangle {
            // The close cross's second stroke, the plus sign's vertical stroke.
            visible: button.showsSymbol && button.kind !== WindowButton.Minimize
            anchors.centerIn: parent
            width: 1.2
            height: 7
            radius: 0.6
            rotation: button.kind === WindowButton.Close ? 45 : 0
            color: Qt.rgba(0, 0, 0, 0.55)
        }

        Rectangle {
            visible: button.showsSymbol
            anchors.centerIn: parent
            width: 7
            height: 1.2
            radius: 0.6
            rotation: button.kind === WindowButton.Close ? 45 : 0
            color: Qt.rgba(0, 0, 0, 0.55)
        }
    }

    CVFocusRing {
        target: disc
        outset: 2
        cornerRadius: disc.radius
    }

    // A mouse area takes the press, so the title band under the button never sees it.
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
