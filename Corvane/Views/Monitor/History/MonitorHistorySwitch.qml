// The recording switch: its label and a switch-style track whose knob shows `on`. A click asks for
// the other state through `toggled(on)`; the owner decides what `on` shows. Assistive
// technologies see a check box, checked while on.
import QtQuick
import Corvane

CVPlainButton {
    id: control

    property bool on: false
    signal toggled(bool on)

    implicitWidth: row.implicitWidth + 8
    implicitHeight: Math.max(26, row.implicitHeight)
    width: implicitWidth
    height: implicitHeight
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on
    onClicked: control.toggled(!control.on)

    Row {
        id: row
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.label
        }

        Rectangle {
            objectName: "switchTrack"
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 18
            radius: 9
            color: control.on ? CVTheme.accent : CVTheme.surfaceInset
            border.width: control.on ? 0 : 0.5
            border.color: CVTheme.border

            Rectangle {
                width: 14
                height: 14
                radius: 7
                y: 2
                x: control.on ? parent.width - width - 2 : 2
                color: "white"
                border.width: 0.5
                border.color: CVTheme.subtleBorder
            }
        }
    }
}
