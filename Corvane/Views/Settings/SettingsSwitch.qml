// A switch named by its row: a track whose knob shows `on`. A click, Space or Return asks for the
// other state through `toggled(on)`; the owner decides what `on` shows. Assistive technologies
// see a check box, checked while on. A switch that is not `available` stays a Tab stop, so that
// people reach it and hear `unavailableReason`, but it is dimmed and asks for nothing.
import QtQuick
import Corvane

CVPlainButton {
    id: control

    property bool on: false
    property bool available: true
    property string unavailableReason
    signal toggled(bool on)

    implicitWidth: 32
    implicitHeight: 18
    width: implicitWidth
    height: implicitHeight
    opacity: enabled && available ? 1 : 0.45
    help: available ? "" : unavailableReason
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on
    onClicked: if (control.available) control.toggled(!control.on)

    Rectangle {
        objectName: "switchTrack"
        width: 32
        height: 18
        radius: 9
        color: control.on ? CVTheme.accent : CVTheme.surfaceInset
        border.width: control.on ? 0 : (CVTheme.increasedContrast ? 1 : 0.5)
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
