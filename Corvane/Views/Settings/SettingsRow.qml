// One settings row: the title on the leading side, the control on the trailing side, and with
// `showLine` a separator under it. Every row of a card but its last shows the line.
import QtQuick
import Corvane

Item {
    id: row

    property string title
    property bool showLine: true
    default property alias control: trailing.children

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(36, Math.max(label.implicitHeight, trailing.childrenRect.height) + 18)
    height: implicitHeight

    Text {
        id: label
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - 28 - trailing.width - 8)
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: CVTheme.fontBody
        color: CVTheme.label
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: CVTheme.spacingAmple
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }

    CVRowSeparator {
        visible: row.showLine
        anchors.bottom: parent.bottom
        width: parent.width
        leading: 14
    }
}
