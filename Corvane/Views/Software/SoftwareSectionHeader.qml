// The header of a size-tier section or of the unmeasured section: the chevron, the title, the
// size range and the count with the total; a click opens or closes the section.
import QtQuick
import Corvane

CVDisclosureButton {
    id: header

    required property bool collapsed
    required property string subtitle
    required property string countText
    signal toggle()

    expanded: !collapsed
    implicitHeight: 28
    onToggled: header.toggle()

    Row {
        id: titles
        anchors.left: parent.left
        anchors.right: count.left
        anchors.rightMargin: CVTheme.spacingTight
        anchors.verticalCenter: parent.verticalCenter
        spacing: CVTheme.spacingStandard
        clip: true

        Item {
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            CVSymbol {
                anchors.centerIn: parent
                symbol: header.collapsed ? "chevron.right" : "chevron.down"
                size: 10
                color: CVTheme.tertiary
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: header.title
            font.pixelSize: CVTheme.fontBody
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: header.subtitle
            visible: text !== ""
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontSubheadline
            color: CVTheme.tertiary
        }
    }
    Text {
        id: count
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: header.countText
        font.pixelSize: CVTheme.fontSubheadline
        color: CVTheme.secondary
    }
}
