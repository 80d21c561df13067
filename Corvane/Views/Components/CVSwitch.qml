// A switch: a track whose knob shows `on`, with its `title` beside it when `showsTitle` (a row
// that names the switch itself leaves it out). A click, Space or Return asks for the other state
// through `toggled(on)`; the owner decides what `on` shows. Assistive technologies see a check
// box, checked while on. A switch that is not `available` stays a Tab stop, so that people reach
// it and hear `unavailableReason`, but it is dimmed and asks for nothing.
import QtQuick
import Corvane

CVPlainButton {
    id: control

    property bool on: false
    property bool showsTitle: false
    property bool available: true
    property string unavailableReason
    signal toggled(bool on)

    implicitWidth: showsTitle ? row.implicitWidth + 2 * CVTheme.spacingTight : track.width
    // 26: the height of a labelled switch's row, taller than its text.
    implicitHeight: showsTitle ? Math.max(26, row.implicitHeight) : track.height
    width: implicitWidth
    height: implicitHeight
    opacity: enabled && available ? 1 : 0.45
    help: available ? "" : unavailableReason
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on
    onClicked: if (control.available) control.toggled(!control.on)

    Row {
        id: row
        x: control.showsTitle ? CVTheme.spacingTight : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingStandard

        Text {
            visible: control.showsTitle
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.label
        }

        Rectangle {
            id: track
            objectName: "switchTrack"
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 18
            radius: height / 2
            color: control.on ? CVTheme.accent : CVTheme.surfaceInset
            border.width: control.on ? 0 : (CVTheme.increasedContrast ? CVTheme.lineRegular : CVTheme.hairline)
            border.color: CVTheme.border

            Rectangle {
                width: 14
                height: 14
                radius: width / 2
                y: CVTheme.spacingHairline
                x: control.on ? parent.width - width - CVTheme.spacingHairline : CVTheme.spacingHairline
                color: "white"
                border.width: CVTheme.hairline
                border.color: CVTheme.subtleBorder
            }
        }
    }
}
