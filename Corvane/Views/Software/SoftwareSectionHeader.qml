// The header of a size-tier section or of the unmeasured section: the chevron, the title, the
// size range and the count with the total; a click opens or closes the section.
import QtQuick
import Corvane

CVDisclosureButton {
    id: header

    required property var values
    signal toggle()

    title: values.title
    expanded: !values.collapsed
    implicitHeight: 28
    onToggled: header.toggle()

    Row {
        id: titles
        anchors.left: parent.left
        anchors.right: count.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        clip: true

        Item {
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            CVSymbol {
                anchors.centerIn: parent
                symbol: header.values.collapsed ? "chevron.right" : "chevron.down"
                size: 10
                color: CVTheme.tertiary
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: header.values.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: header.values.subtitle
            visible: text !== ""
            elide: Text.ElideRight
            font.pixelSize: 11
            color: CVTheme.tertiary
        }
    }
    Text {
        id: count
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: header.values.countText
        font.pixelSize: 11
        color: CVTheme.secondary
    }
}
