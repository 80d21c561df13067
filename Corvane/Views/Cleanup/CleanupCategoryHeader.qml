// The header row of one category of the cleanup preview: the category's checkbox, which ticks all
// of its selectable items (and opens it), and the open-close button with chevron, icon, title,
// item count and total size. A closed category is a complete card; an open one continues with
// its rows below.
import QtQuick
import Corvane

Item {
    id: header

    required property var row
    required property CleanupPageModel model

    readonly property bool expanded: row.expanded
    // The gap under a closed category's card.
    readonly property real cardEnd: expanded ? 0 : CVTheme.radiusCard

    // At least 56 points high, with 10 points above and below the content.
    implicitHeight: Math.max(56, content.implicitHeight + 2 * 10) + cardEnd

    Rectangle {
        id: card
        width: parent.width
        height: parent.height - header.cardEnd
        color: CVTheme.surface
        radius: CVTheme.radiusCard
        // Square bottom corners while the rows continue the card.
        Rectangle {
            visible: header.expanded
            anchors.bottom: parent.bottom
            width: parent.width
            height: CVTheme.radiusCard
            color: CVTheme.surface
        }
        CVRowHover {
            cornerRadius: header.cardEnd
        }
    }

    Row {
        id: content
        x: CVTheme.paddingRow
        width: parent.width - 2 * CVTheme.paddingRow
        anchors.verticalCenter: card.verticalCenter
        spacing: CVTheme.spacingStandard

        CVCheckbox {
            objectName: "cleanup.selectGroup." + header.row.category
            anchors.verticalCenter: parent.verticalCenter
            title: L10n.format("cleanup.select_group", [header.row.title])
            isOn: header.row.checked
            isPartial: header.row.partial
            enabled: header.row.checkEnabled
            onToggled: on => header.model.setCategorySelected(header.row.category, on)
            CleanupHelpTip { text: L10n.string("cleanup.select_group_help") }
        }

        CVDisclosureButton {
            objectName: "cleanup.toggleGroup." + header.row.category
            width: content.width - x
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            title: L10n.format("a11y.category_summary",
                               [header.row.title, header.row.count, header.row.sizeText])
            expanded: header.expanded
            onToggled: header.model.toggleCategory(header.row.category)
            CleanupHelpTip { text: header.row.help }

            Row {
                id: labelRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingStandard

                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    symbol: header.expanded ? "chevron.down" : "chevron.right"
                    size: CVTheme.fontCaption
                    weight: Font.DemiBold
                    color: CVTheme.secondary
                    Accessible.ignored: true
                }
                CVGroupIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    systemName: header.row.systemImage
                    tint: header.row.caution ? CVTheme.warning : CVTheme.accent
                    size: 20
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.row.title
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontCallout
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }
                Text {
                    objectName: "groupCount"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.row.count
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: CVTheme.weightSubheadline
                    color: CVTheme.tertiary
                }
            }

            Text {
                objectName: "groupSize"
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(72, implicitWidth)
                horizontalAlignment: Text.AlignRight
                text: header.row.sizeText
                font.pixelSize: CVTheme.fontCallout
                font.weight: Font.Medium
                color: CVTheme.secondary
            }
        }
    }
}
