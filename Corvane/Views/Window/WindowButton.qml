// One window button as Linux desktops draw them: a round button of the theme's label colour at a
// low opacity, darker under the pointer and while pressed, with its symbolic glyph (a cross, a
// bar, a square, or two squares while the window is maximized). The glyph dims while the window
// is inactive. It takes keyboard focus like any button, with the accent ring around it.
pragma ComponentBehavior: Bound
import QtQuick
import Corvane

Item {
    id: button

    // A WindowButtonKind.
    property int kind: WindowButtonKind.Close
    property bool maximized: false
    property bool active: true
    property string accessibleName
    readonly property color glyphColour: active || mouse.containsMouse ? CVTheme.label
                                                                       : CVTheme.tertiary
    readonly property real stroke: 1.5

    signal clicked()

    width: WindowControls.buttonSize
    height: WindowControls.buttonSize

    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    Rectangle {
        id: face
        objectName: "windowButtonFace"
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(CVTheme.label.r, CVTheme.label.g, CVTheme.label.b,
                       mouse.pressed ? 0.22 : mouse.containsMouse ? 0.15 : 0.08)
    }

    // The glyphs on a 16-point grid centred in the button.
    Item {
        id: glyph
        anchors.centerIn: parent
        width: 16
        height: 16

        // The cross.
        Repeater {
            model: button.kind === WindowButtonKind.Close ? [45, -45] : []
            delegate: Rectangle {
                required property int modelData
                anchors.centerIn: parent
                width: 11
                height: button.stroke
                radius: height / 2
                rotation: modelData
                antialiasing: true
                color: button.glyphColour
            }
        }

        Rectangle {
            visible: button.kind === WindowButtonKind.Minimize
            x: 4
            y: 11 - button.stroke / 2
            width: 8
            height: button.stroke
            radius: height / 2
            color: button.glyphColour
        }

        Rectangle {
            visible: button.kind === WindowButtonKind.Maximize && !button.maximized
            x: 4
            y: 4
            width: 8
            height: 8
            radius: 1.5
            color: "transparent"
            border.width: button.stroke
            border.color: button.glyphColour
        }

        // Restore: a square in front, the corner of the one behind it above and to the right.
        Rectangle {
            visible: button.kind === WindowButtonKind.Maximize && button.maximized
            x: 3.5
            y: 5.5
            width: 7
            height: 7
            radius: 1.5
            color: "transparent"
            border.width: button.stroke
            border.color: button.glyphColour
        }
        Rectangle {
            visible: button.kind === WindowButtonKind.Maximize && button.maximized
            x: 6
            y: 3
            width: 7
            height: button.stroke
            radius: height / 2
            color: button.glyphColour
        }
        Rectangle {
            visible: button.kind === WindowButtonKind.Maximize && button.maximized
            x: 13 - button.stroke
            y: 3
            width: button.stroke
            height: 7
            radius: width / 2
            color: button.glyphColour
        }
    }

    // Round like the button, drawn while the button itself has the focus.
    CVFocusRing {
        outset: 2
        cornerRadius: button.width / 2
    }

    // A mouse area takes the press, so the title band under the button never sees it.
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
