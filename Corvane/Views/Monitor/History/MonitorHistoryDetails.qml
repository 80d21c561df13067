// The current sample's details: its date and time, and unless it is a gap the memory pressure,
// the swap in use, the sampling times and sensors (collapsed), and the process rows.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

CVCard {
    id: card

    required property MonitorHistoryPaneModel model
    readonly property monitorHistoryDetails details: model.details
    property bool sourcesOpen: false

    padding: CVTheme.spacingRelaxed

    component LabelledValue: Item {
        property string label
        property string value
        width: parent ? parent.width : 0
        height: Math.max(labelText.implicitHeight, valueText.implicitHeight)
        Text {
            id: labelText
            width: parent.width - valueText.implicitWidth - 12
            text: parent.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }
        Text {
            id: valueText
            anchors.right: parent.right
            text: parent.value
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.label
        }
    }

    Column {
        width: parent.width
        spacing: CVTheme.spacingMedium

        Text {
            objectName: "detailsTime"
            text: card.details.time
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontHeadline
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Text {
            visible: card.details.gap
            text: L10n.string("history.gap")
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }

        Column {
            visible: !card.details.gap
            width: parent.width
            spacing: CVTheme.spacingMedium

            LabelledValue {
                objectName: "pressure"
                label: L10n.string("history.pressure")
                value: card.details.pressure
            }

            LabelledValue {
                objectName: "swapUsed"
                label: L10n.string("history.swap_used")
                value: card.details.swapUsed
            }

            CVDisclosureButton {
                objectName: "sources"
                title: L10n.string("history.sources")
                expanded: card.sourcesOpen
                implicitWidth: sourcesRow.implicitWidth + 4
                implicitHeight: sourcesRow.implicitHeight + 4
                width: implicitWidth
                height: implicitHeight
                onToggled: open => card.sourcesOpen = open

                Row {
                    id: sourcesRow
                    x: 2
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: CVTheme.spacingTight
                    CVSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: card.sourcesOpen ? "chevron.down" : "chevron.right"
                        size: 9
                        color: CVTheme.secondary
                        Accessible.ignored: true
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.string("history.sources")
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontCaption
                        color: CVTheme.label
                    }
                }
            }

            Column {
                visible: card.sourcesOpen
                width: parent.width
                leftPadding: CVTheme.paddingRow
                spacing: CVTheme.spacingTight
                Repeater {
                    model: card.details.sources
                    delegate: LabelledValue {
                        required property monitorHistorySource modelData
                        width: parent.width - 14
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 0.5
                color: CVTheme.separator
            }

            Column {
                width: parent.width
                spacing: CVTheme.spacingHairline
                Text {
                    text: L10n.string("history.processes")
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontHeadline
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }
                Text {
                    width: parent.width
                    text: L10n.string("history.cpu_basis")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontCaption
                    color: CVTheme.secondary
                }
            }

            Column {
                objectName: "processRows"
                width: parent.width
                Repeater {
                    model: card.details.rows
                    delegate: MonitorHistoryProcessRow {
                        required property monitorHistoryProcess modelData
                        objectName: "historyProcess_" + modelData.row
                        width: parent.width
                        row: modelData
                        history: card.model
                    }
                }
            }

            Text {
                objectName: "processesEmpty"
                visible: card.details.processesEmpty
                width: parent.width
                text: L10n.string("history.processes_empty")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontCaption
                color: CVTheme.secondary
            }
        }
    }
}
