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
    readonly property string categoryTitle: {
        void L10n.language
        return L10n.string(row.titleKey)
    }

    implicitHeight: Math.max(56, content.implicitHeight + 20) + (expanded ? 0 : 12)

    Rectangle {
        id: card
        width: parent.width
        height: parent.height - (header.expanded ? 0 : 12)
        color: CVTheme.surface
        radius: 12
        // Square bottom corners while the rows continue the card.
        Rectangle {
            visible: header.expanded
            anchors.bottom: parent.bottom
            width: parent.width
            height: 12
            color: CVTheme.surface
        }
        CVRowHover {
            cornerRadius: header.expanded ? 0 : 12
        }
    }

    Row {
        id: content
        x: 14
        width: parent.width - 28
        anchors.verticalCenter: card.verticalCenter
        spacing: 8

        CVCheckbox {
            objectName: "cleanup.selectGroup." + header.row.category
            anchors.verticalCenter: parent.verticalCenter
            title: L10n.format("cleanup.select_group", [header.categoryTitle])
            isOn: header.row.checked
            enabled: header.row.checkEnabled
            onToggled: on => header.model.setCategorySelected(header.row.category, on)
            CleanupHelpTip { text: L10n.string("cleanup.select_group_help") }
        }

        Item {
            objectName: "cleanup.toggleGroup." + header.row.category
            width: content.width - x
            height: 36
            anchors.verticalCenter: parent.verticalCenter

            MouseArea {
                anchors.fill: parent
                onClicked: header.model.toggleCategory(header.row.category)
            }
            CleanupHelpTip { text: L10n.string(header.row.whatKey) }

            Row {
                id: labelRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    symbol: header.expanded ? "chevron.down" : "chevron.right"
                    size: 10
                    weight: Font.DemiBold
                    color: CVTheme.secondary
                }
                CVGroupIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    systemName: header.row.systemImage
                    tint: header.row.caution ? CVTheme.warning : CVTheme.accent
                    size: 20
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.categoryTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }
                Text {
                    objectName: "groupCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.row.count
                    font.pixelSize: 11
                    color: CVTheme.tertiary
                }
            }

            Text {
                objectName: "groupSize"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(72, implicitWidth)
                horizontalAlignment: Text.AlignRight
                text: header.row.size
                font.pixelSize: 12
                font.weight: Font.Medium
                color: CVTheme.secondary
            }
        }
    }
}
