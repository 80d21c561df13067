// A text shown unchanged (as plain text) in a scroll area at most `maxHeight` high. The scroll bar
// shows only for texts of more than 120 characters; assistive technologies know it by
// `scrollName`. The caller sets the font and the colour.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Flickable {
    id: clamped

    property string text
    property real maxHeight: 120
    property alias font: label.font
    property alias color: label.color
    property string scrollName

    readonly property bool showsIndicators: CVSupport.characterCount(text) > 120

    implicitWidth: 320
    implicitHeight: Math.min(label.height, maxHeight)
    height: implicitHeight
    contentWidth: width
    contentHeight: label.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height

    Controls.ScrollBar.vertical: Controls.ScrollBar {
        objectName: "clampedScrollBar"
        Accessible.name: clamped.scrollName
        policy: clamped.showsIndicators ? Controls.ScrollBar.AsNeeded : Controls.ScrollBar.AlwaysOff
    }

    TextEdit {
        id: label
        objectName: "clampedBody"
        width: clamped.width
        text: clamped.text
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        readOnly: true
        selectByMouse: true
        color: CVTheme.label
        selectionColor: CVTheme.surfaceSelected
    }
}
