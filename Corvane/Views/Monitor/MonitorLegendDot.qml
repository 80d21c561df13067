// A chart legend entry of the monitor: a 7-point dot in `dotColor` beside its `label`.
import QtQuick
import Corvane

Row {
    property color dotColor
    property string label

    spacing: CVTheme.spacingSnug

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 7
        radius: width / 2
        color: parent.dotColor
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.label
        textFormat: Text.PlainText
        font.pixelSize: CVTheme.fontSubheadline
        color: CVTheme.secondary
    }
}
