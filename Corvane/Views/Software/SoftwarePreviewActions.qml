// The assistant's uninstall suggestions under its review: a caption and one button per action,
// in the order of the list; a tap opens the uninstall preview of that action's application.
pragma ComponentBehavior: Bound
import QtQuick
import Corvane

Column {
    id: bar

    property var actions: []
    signal tapped(string path)

    spacing: CVTheme.spacingCompact

    Text {
        textFormat: Text.PlainText
        text: L10n.string("software.optional_preview")
        font.pixelSize: CVTheme.fontSubheadline
        font.weight: Font.DemiBold
        color: CVTheme.secondary
    }

    Repeater {
        model: bar.actions
        delegate: Rectangle {
            id: action
            required property softwarePreviewAction modelData
            objectName: "software.previewAction"
            width: bar.width
            height: label.implicitHeight + 16
            radius: CVTheme.radiusField
            color: hover.hovered ? CVTheme.rowHover : CVTheme.surface
            border.color: CVTheme.border
            border.width: CVTheme.hairline

            Row {
                id: label
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingStandard
                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "shippingbox"
                    size: 14
                    color: CVTheme.accent
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 14 - previewText.width - 2 * parent.spacing - 4
                    spacing: CVTheme.spacingPixel
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: action.modelData.title
                        font.pixelSize: CVTheme.fontCallout
                        font.weight: Font.DemiBold
                        color: CVTheme.label
                    }
                    Text {
                        width: parent.width
                        visible: text !== ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        text: action.modelData.reason
                        font.pixelSize: CVTheme.fontFootnote
                        color: CVTheme.secondary
                    }
                }
                Text {
                    id: previewText
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: L10n.string("software.preview")
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: Font.Medium
                    color: CVTheme.accent
                }
            }
            HoverHandler { id: hover }
            TapHandler { onTapped: bar.tapped(action.modelData.path) }
        }
    }
}
