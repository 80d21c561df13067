// One metric card of the menu bar panel: icon, title and badge, the value, a small graphic and a
// caption. The whole card is one button (a Tab stop with the focus ring; Space or Return opens
// its tab) read as its texts; it takes over the panel's hover highlight on entry and gives it up
// on exit only while it still holds it.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: card

    // The card's values (see MenuBarPanelModel.cards).
    required property var card
    // The panel's hovered tab: -1 for none.
    property int hoveredTab: -1
    readonly property bool highlighted: hoveredTab === card.card.tab
    readonly property color tint: {
        switch (card.card.tint) {
        case PanelTint.Red: return CVTheme.red
        case PanelTint.Orange: return CVTheme.orange
        case PanelTint.Blue: return CVTheme.blue
        case PanelTint.Cyan: return CVTheme.cyan
        case PanelTint.Purple: return CVTheme.purple
        case PanelTint.Green: return CVTheme.green
        case PanelTint.Secondary: return CVTheme.secondary
        default: return CVTheme.mint
        }
    }
    // A dash for no reading says nothing read out; the caption tells why.
    readonly property string spokenValue: card.card.value === "\u2014" ? ""
        : card.card.unit !== "" ? card.card.value + " " + card.card.unit : card.card.value

    signal hoverTaken(int tab)
    signal hoverLeft(int tab)
    signal activated(int tab)

    objectName: "card_" + card.card.tab
    implicitHeight: body.implicitHeight + 20
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: L10n.spokenList([card.card.title, spokenValue, card.card.badge,
                                      card.card.caption])
    Accessible.description: card.card.toolTip
    Accessible.onPressAction: card.activated(card.card.tab)
    Keys.onSpacePressed: card.activated(card.card.tab)
    Keys.onReturnPressed: card.activated(card.card.tab)
    Keys.onEnterPressed: card.activated(card.card.tab)

    Rectangle {
        anchors.fill: parent
        radius: CVTheme.radiusSheet
        color: CVTheme.surface
    }
    Rectangle {
        anchors.fill: parent
        radius: CVTheme.radiusSheet
        visible: card.highlighted
        color: CVTheme.rowHover
    }
    Rectangle {
        anchors.fill: parent
        radius: CVTheme.radiusSheet
        color: "transparent"
        border.width: CVTheme.hairline
        border.color: card.highlighted ? CVTheme.border : CVTheme.subtleBorder
    }

    Column {
        id: body
        anchors.fill: parent
        anchors.margins: CVTheme.spacingMedium
        spacing: CVTheme.spacingTight

        Row {
            width: parent.width
            spacing: CVTheme.spacingTight
            CVSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: card.card.symbol
                size: 10
                color: card.tint
            }
            Text {
                id: title
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: card.card.title
                font.pixelSize: CVTheme.fontFootnote
                font.weight: Font.Medium
                color: CVTheme.secondary
                elide: Text.ElideRight
                width: Math.min(implicitWidth, parent.width - 14 - badge.width - 8)
            }
            Item {
                width: Math.max(0, parent.width - 14 - title.width - badge.width - 8)
                height: 1
            }
            Rectangle {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                visible: card.card.badge !== ""
                width: visible ? Math.min(badgeText.implicitWidth + 8, body.width / 2) : 0
                height: badgeText.implicitHeight + 4
                radius: CVTheme.radiusBar
                color: Qt.rgba(CVTheme.secondary.r, CVTheme.secondary.g, CVTheme.secondary.b, 0.1)
                Text {
                    id: badgeText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    width: parent.width - 8
                    horizontalAlignment: Text.AlignHCenter
                    text: card.card.badge
                    font.pixelSize: CVTheme.fontFootnote
                    font.weight: Font.Medium
                    color: CVTheme.secondary
                    elide: Text.ElideRight
                }
            }
        }

        Row {
            spacing: CVTheme.spacingTight
            Text {
                id: valueText
                textFormat: Text.PlainText
                text: card.card.value
                // The reading's numeral, larger than any text style; a rate's longer text a size smaller.
                font.pixelSize: card.card.tab === AppNavigator.Network ? 20 : 23
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.round(font.pixelSize * 0.8)
                width: Math.min(implicitWidth, body.width - unit.width - 4)
                color: CVTheme.label
            }
            Text {
                id: unit
                textFormat: Text.PlainText
                anchors.baseline: valueText.baseline
                visible: card.card.unit !== ""
                text: card.card.unit
                font.pixelSize: CVTheme.fontFootnote
                font.weight: Font.Medium
                color: CVTheme.secondary
            }
        }

        PanelCardGraphic {
            width: parent.width
            height: 24
            card: card.card
            tint: card.tint
        }

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: card.card.caption
            font.pixelSize: CVTheme.fontFootnote
            color: CVTheme.secondary
            elide: Text.ElideMiddle
        }
    }

    CVFocusRing {
        cornerRadius: CVTheme.radiusSheet
    }

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered)
                card.hoverTaken(card.card.tab)
            else
                card.hoverLeft(card.card.tab)
        }
    }
    TapHandler {
        onTapped: card.activated(card.card.tab)
    }
    Controls.ToolTip {
        visible: hover.hovered
        delay: 600
        text: card.card.toolTip
    }
}
