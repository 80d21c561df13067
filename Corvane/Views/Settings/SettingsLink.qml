// A link in the accent colour that hands `url` to the system; without a url it is plain
// secondary text. `external` adds the arrow of a web address.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVPlainButton {
    id: link

    property string text
    property string url
    property bool external: false
    property string accessibleName

    title: accessibleName
    enabled: url !== ""
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    width: implicitWidth
    height: implicitHeight
    onClicked: Qt.openUrlExternally(link.url)

    HoverHandler {
        id: hover
    }
    Controls.ToolTip.visible: hover.hovered && link.url !== ""
    Controls.ToolTip.delay: 600
    Controls.ToolTip.text: link.url

    Row {
        id: row
        spacing: CVTheme.spacingSnug

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: link.text
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCallout
            color: link.enabled ? CVTheme.accent : CVTheme.secondary
        }

        CVSymbol {
            visible: link.external && link.enabled
            anchors.verticalCenter: parent.verticalCenter
            symbol: "arrow.up.right"
            size: 10
            color: CVTheme.accent
            Accessible.ignored: true
        }
    }
}
