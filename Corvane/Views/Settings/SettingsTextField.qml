// A rounded-border text field of the settings page: `text` is what the owner holds, each edit
// comes back through `edited(text)`, Return through `accepted()`. With `masked` the text shows as
// dots only and is never copied out.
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
    border.width: input.activeFocus ? 2 : (CVTheme.increasedContrast ? 1 : 0.5)
    border.color: input.activeFocus ? CVTheme.accent : CVTheme.border
    opacity: enabled ? 1 : 0.45

    TextInput {
        id: input
        objectName: field.objectName + ".input"
        anchors.fill: parent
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
