// One action the assistant proposes under its reply: the kind's symbol, the heading (the title,
// or the kind's fallback text), the detail and the figure as written, and one button that hands
// the unchanged action to the navigator.
import QtQuick
import Corvane

Item {
    id: card

    property pogwellChatAction action
    property real maxWidth: 280
    property var nav

    readonly property var style: PogwellChatRules.actionKind(action.kind)
    readonly property string heading: action.title !== "" ? action.title
                                    : style.fallbackHeadingKey !== "" ? L10n.string(style.fallbackHeadingKey)
                                    : ""
    readonly property string detail: action.detail
    readonly property string metric: action.metric

    implicitWidth: maxWidth
    implicitHeight: row.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        radius: CVTheme.radiusCard
        color: CVTheme.surface
        border.width: CVTheme.lineRegular
        border.color: Qt.rgba(CVTheme.accent.r, CVTheme.accent.g, CVTheme.accent.b, 0.22)
    }

    Row {
        id: row
        x: 10
        y: 8
        width: card.width - 20
        spacing: CVTheme.spacingStandard

        CVSymbol {
            objectName: "actionSymbol"
            y: 1
            symbol: card.style.symbol
            size: 12
            weight: Font.DemiBold
            color: CVTheme.accent
        }

        Column {
            width: row.width - 12 - button.width - 2 * row.spacing - 4
            spacing: CVTheme.spacingHairline

            Text {
                objectName: "actionHeading"
                width: parent.width
                text: card.heading
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontHeadline
                font.weight: Font.DemiBold
                color: CVTheme.label
            }

            Text {
                objectName: "actionDetail"
                visible: card.detail !== ""
                width: parent.width
                text: card.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontSubheadline
                color: CVTheme.secondary
            }

            Text {
                objectName: "actionMetric"
                visible: card.metric !== ""
                width: parent.width
                text: card.metric
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontCaption
                font.weight: Font.Medium
                color: CVTheme.tertiary
            }
        }

        CVButton {
            id: button
            objectName: "actionButton"
            kind: CVButton.Prominent
            implicitHeight: 22
            title: L10n.string(card.style.buttonKey)
            help: card.detail
            // Several cards share a button title: the heading tells them apart.
            Accessible.name: card.heading !== "" ? L10n.format("pogwell.a11y.action", [title, card.heading])
                                                 : title
            onClicked: card.nav.handle(card.action.handover())
        }
    }
}
