// One item of the health page's menus: an optional symbol and the text, in the theme's colours,
// the accent behind the highlighted item.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Controls.MenuItem {
    id: item

    property string symbol

    height: visible ? implicitHeight : 0

    contentItem: Row {
        spacing: CVTheme.spacingStandard
        leftPadding: CVTheme.spacingCompact

        CVSymbol {
            visible: item.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            symbol: item.symbol
            color: item.highlighted ? "white" : CVTheme.label
            size: 12
            Accessible.ignored: true
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            font.weight: CVTheme.weightBody
            color: !item.enabled ? CVTheme.tertiary : item.highlighted ? "white" : CVTheme.label
            Accessible.ignored: true
        }
    }

    background: Rectangle {
        implicitHeight: 24
        radius: CVTheme.radiusSmall
        color: item.highlighted ? CVTheme.accent : "transparent"
    }
}
