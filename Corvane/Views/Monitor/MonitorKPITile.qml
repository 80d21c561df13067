// One dashboard tile: title with a chevron, the value, a bar in the tile's tint (dimmed and
// empty without a fraction) and a footer of at most two lines. Clicking it opens its tab; the
// accent outline shows while `hovered`. Assistive technologies read its texts as one button.
import QtQuick
import Corvane

CVPlainButton {
    id: tile

    property string value
    property bool hasFraction: false
    property real fraction: 0
    property string footer
    property color tint: CVTheme.chart1
    property bool hovered: false

    signal pointerEntered()
    signal pointerExited()

    help: L10n.format("menupanel.open_detail", [title])
    // A dash says nothing when read out.
    Accessible.name: L10n.spokenList([
        title, value === "\u2014" ? L10n.string("monitor.a11y.no_reading") : value, footer])
    cornerRadius: CVTheme.radiusCard
    implicitWidth: card.implicitWidth
    implicitHeight: card.implicitHeight

    HoverHandler {
        onHoveredChanged: hovered ? tile.pointerEntered() : tile.pointerExited()
    }

    CVCard {
        id: card
        width: tile.width
        height: tile.height
        padding: CVTheme.paddingRow

        Column {
            width: parent.width
            spacing: CVTheme.spacingStandard

            Item {
                width: parent.width
                height: titleText.implicitHeight

                Text {
                    id: titleText
                    objectName: "tileTitle"
                    anchors.left: parent.left
                    anchors.right: chevron.left
                    anchors.rightMargin: CVTheme.spacingTight
                    text: tile.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: Font.DemiBold
                    color: CVTheme.secondary
                }

                CVSymbol {
                    id: chevron
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.right"
                    size: 10
                    weight: Font.DemiBold
                    color: tile.hovered ? CVTheme.accent : CVTheme.tertiary
                }
            }

            Text {
                objectName: "tileValue"
                width: parent.width
                text: tile.value
                textFormat: Text.PlainText
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 13
                font.pixelSize: 18 // the tile's figure, between the title text styles
                font.weight: Font.DemiBold
                color: CVTheme.label
            }

            CVProgressBar {
                objectName: "tileBar"
                width: parent.width
                height: 4
                progress: tile.hasFraction ? tile.fraction : 0
                tint: tile.hasFraction ? tile.tint : CVTheme.tertiary
                opacity: tile.hasFraction ? 1 : 0.35
            }

            Text {
                objectName: "tileFooter"
                width: parent.width
                text: tile.footer
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontFootnote
                color: CVTheme.tertiary
            }
        }
    }

    Rectangle {
        objectName: "hoverOutline"
        anchors.fill: parent
        visible: tile.hovered
        radius: CVTheme.radiusCard
        color: "transparent"
        border.width: CVTheme.lineRegular
        border.color: Qt.rgba(CVTheme.accent.r, CVTheme.accent.g, CVTheme.accent.b, 0.35)
    }
}
