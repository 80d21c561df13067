// The dashboard's public exit card: the current address with its place and how long it has been
// stable, the number of changes in the history window and the last change, with a button that
// opens the network tab.
import QtQuick
import Corvane

CVCard {
    id: card

    property MonitorDashboardModel model

    signal openNetwork()

    padding: CVTheme.spacingRelaxed

    component SummaryRow: Item {
        property string label
        property string value
        width: parent.width
        height: Math.max(labelText.implicitHeight, valueText.implicitHeight) + 16
        Text {
            id: labelText
            y: 8
            width: 72
            text: parent.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }
        TextEdit {
            id: valueText
            y: 8 + labelText.baselineOffset - baselineOffset
            x: 80
            width: parent.width - 80
            text: parent.value
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            horizontalAlignment: Text.AlignRight
            wrapMode: TextEdit.Wrap
            font.pixelSize: CVTheme.fontCallout
            color: CVTheme.label
            selectionColor: CVTheme.surfaceSelected
            selectedTextColor: CVTheme.label
        }
    }

    Column {
        width: parent.width

        Item {
            width: parent.width
            height: title.implicitHeight + 8
            Text {
                id: title
                text: L10n.string("monitor.ip.title")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontTitle3
                font.weight: Font.DemiBold
                color: CVTheme.label
            }
            Text {
                objectName: "exitCaption"
                anchors.right: parent.right
                anchors.verticalCenter: title.verticalCenter
                text: card.model ? card.model.exitCaption : ""
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.tertiary
            }
        }

        SummaryRow {
            objectName: "exitCurrent"
            label: L10n.string("monitor.ip.current")
            value: card.model ? card.model.exitCurrent : ""
        }
        CVRowSeparator { width: parent.width }
        SummaryRow {
            objectName: "exitChanges"
            label: card.model ? card.model.exitWindowTitle : ""
            value: card.model ? card.model.exitChanges : ""
        }
        CVRowSeparator { width: parent.width }
        SummaryRow {
            objectName: "exitLast"
            label: L10n.string("monitor.ip.last")
            value: card.model ? card.model.exitLastChange : ""
        }

        Item {
            width: parent.width
            height: openButton.height + 12

            CVPlainButton {
                id: openButton
                objectName: "openNetwork"
                anchors.right: parent.right
                y: 12
                title: L10n.string("monitor.ip.open_network")
                cornerRadius: height / 2
                onClicked: card.openNetwork()

                Rectangle {
                    width: openLabel.implicitWidth + 20
                    height: openLabel.implicitHeight + 10
                    radius: height / 2
                    color: Qt.rgba(CVTheme.accent.r, CVTheme.accent.g, CVTheme.accent.b, 0.12)
                    Text {
                        id: openLabel
                        anchors.centerIn: parent
                        text: openButton.title
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontSubheadline
                        font.weight: Font.Medium
                        color: CVTheme.accent
                    }
                }
            }
        }
    }
}
