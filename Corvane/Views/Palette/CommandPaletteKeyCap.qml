// A key or shortcut drawn as a small cap: the key text verbatim in small monospaced type on an
// inset rounded plate.
import QtQuick
import Corvane

Rectangle {
    id: cap

    property string text
    property color textColor: CVTheme.secondary
    property real horizontalPadding: 5
    property real verticalPadding: 2

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: CVTheme.radiusSmall
    color: CVTheme.surfaceInset

    Text {
        id: label
        anchors.centerIn: parent
        text: cap.text
        textFormat: Text.PlainText
        font.pixelSize: CVTheme.fontCaption2
        font.weight: CVTheme.weightCaption2
        font.family: "monospace"
        color: cap.textColor
    }
}
