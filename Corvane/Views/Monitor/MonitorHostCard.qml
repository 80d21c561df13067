// The dashboard's host summary card: the machine's fixed facts and its uptime, one label and
// value row each, the rows kept at the top when the card is stretched to the chart's height.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

CVCard {
    id: card

    // [{label, value}].
    property var rows: []

    padding: CVTheme.spacingRelaxed

    Column {
        width: parent.width

        Text {
            text: L10n.string("monitor.host.title")
            textFormat: Text.PlainText
            bottomPadding: CVTheme.spacingStandard
            font.pixelSize: CVTheme.fontTitle3
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Repeater {
            model: card.rows
            delegate: Column {
                id: hostLine
                required property monitorLine modelData
                required property int index
                width: parent.width

                Item {
                    width: parent.width
                    height: Math.max(label.implicitHeight, value.implicitHeight) + 14

                    Text {
                        id: label
                        y: 7
                        width: 72
                        text: hostLine.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontBody
                        color: CVTheme.secondary
                    }
                    Text {
                        id: value
                        objectName: "hostValue"
                        y: 7 + label.baselineOffset - baselineOffset
                        x: 80
                        width: parent.width - 80
                        text: hostLine.modelData.value
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignRight
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontCallout
                        font.weight: Font.Medium
                        color: CVTheme.label
                    }
                }

                CVRowSeparator {
                    width: parent.width
                    visible: hostLine.index < card.rows.length - 1
                }
            }
        }
    }
}
