// A rounded-border text field of the settings page: `text` is what the owner holds, each edit
// comes back through `edited(text)`, Return through `accepted()`. With `masked` the text shows as
// dots only and is never copied out. While it has keyboard focus its border is the accent ring.
import QtQuick
import Corvane

Rectangle {
    id: field

    property string text
    property string placeholder
    property bool masked: false
    property alias input: input
    signal edited(string text)
    signal accepted()

    implicitWidth: 260
    implicitHeight: 24
    width: implicitWidth
    height: implicitHeight
    radius: CVTheme.radiusField
    color: CVTheme.surfaceInset
    border.width: CVTheme.increasedContrast ? CVTheme.lineRegular : CVTheme.hairline
    border.color: CVTheme.border
    opacity: enabled ? 1 : 0.45

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        visible: input.activeFocus
        radius: field.radius
        color: "transparent"
        border.width: CVTheme.lineFocus
        border.color: CVTheme.accent
        Accessible.ignored: true
    }

    TextInput {
        id: input
        objectName: field.objectName + ".input"
        anchors.fill: parent
        // The text sits in by a field's own inset, between two spacing steps.
        anchors.leftMargin: 7
        anchors.rightMargin: 7
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        font.pixelSize: CVTheme.fontBody
        color: CVTheme.label
        selectionColor: CVTheme.accent
        selectedTextColor: "white"
        selectByMouse: true
        echoMode: field.masked ? TextInput.Password : TextInput.Normal
        text: field.text
        activeFocusOnTab: true
        Accessible.name: field.placeholder
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()

        Text {
            objectName: field.objectName + ".placeholder"
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text === "" && !input.activeFocus
            text: field.placeholder
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: input.font
            // Lighter than typed text in every language and appearance.
            color: CVTheme.secondary
            opacity: 0.6
        }
    }
}
