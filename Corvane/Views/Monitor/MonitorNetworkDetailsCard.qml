// The network tab's details card: the title with the kind of link, then one row per detail (the
// Wi-Fi network, signal and rates, the addresses, gateway and name servers), each value plain
// and selectable, with hairlines between the rows.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

CVCard {
    id: card

    property MonitorNetworkPaneModel model

    padding: CVTheme.spacingRelaxed

    Column {
        width: parent.width

        Item {
            width: parent.width
            height: title.implicitHeight + 8

            Text {
                id: title
                text: L10n.string("monitor.net.details")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontTitle3
                font.weight: Font.DemiBold
                color: CVTheme.label
            }

            Text {
                objectName: "linkKind"
                anchors.right: parent.right
                anchors.left: title.right
                anchors.leftMargin: CVTheme.spacingStandard
                anchors.baseline: title.baseline
                horizontalAlignment: Text.AlignRight
                text: card.model ? card.model.linkKind : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.tertiary
            }
        }

        Repeater {
            id: rows
            model: card.model ? card.model.detailRows : []

            delegate: Column {
                id: row
                required property monitorLine modelData
                required property int index
                objectName: "detailRow_" + index
                width: parent.width

                Item {
                    width: parent.width
                    height: Math.max(label.implicitHeight, value.implicitHeight) + 18

                    Text {
                        id: label
                        y: 9
                        width: 88
                        text: row.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontBody
                        color: CVTheme.secondary
                    }

                    TextEdit {
                        id: value
                        objectName: "detailValue"
                        x: 88 + 12
                        y: 9 + label.baselineOffset - baselineOffset
                        width: parent.width - x
                        text: row.modelData.value
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        horizontalAlignment: Text.AlignRight
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: CVTheme.fontBody
                        font.weight: Font.Medium
                        color: CVTheme.label
                        selectionColor: CVTheme.surfaceSelected
                        selectedTextColor: CVTheme.label
                    }
                }

                CVRowSeparator {
                    width: parent.width
                    visible: row.index < rows.count - 1
                }
            }
        }
    }
}
