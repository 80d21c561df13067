// A key hint of the command palette's footer: the key as a cap, then what it does.
import QtQuick
import Corvane

Row {
    property string key
    property string label

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    spacing: 4

    CommandPaletteKeyCap {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.key
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.label
        textFormat: Text.PlainText
        font.pixelSize: CVTheme.fontCaption2
        font.weight: CVTheme.weightCaption2
        color: CVTheme.secondary
    }
}
