// A chart legend entry of the monitor: a 7-point dot in `dotColor` beside its `label`.
import QtQuick
import Corvane

Row {
    property color dotColor
    property string label

    spacing: 5

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 7
        radius: 3.5
        color: parent.dotColor
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.label
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: CVTheme.secondary
    }
}
