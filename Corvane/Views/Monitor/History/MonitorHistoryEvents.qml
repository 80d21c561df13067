// The recorded events, newest first; choosing one shows its frames from its start.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

CVCard {
    id: card

    required property MonitorHistoryPaneModel model

    padding: CVTheme.spacingRelaxed

    Column {
        width: parent.width
        spacing: CVTheme.spacingStandard

        Text {
            text: L10n.string("history.events")
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontHeadline
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Text {
            objectName: "noEvents"
            visible: card.model.events.length === 0
            text: L10n.string("history.no_events")
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }

        Repeater {
            model: card.model.events
            delegate: Column {
                id: eventRow
                required property monitorHistoryEvent modelData
                required property int index
                width: parent.width
                spacing: CVTheme.spacingStandard

                CVPlainButton {
                    objectName: "event_" + eventRow.index
                    title: eventRow.modelData.kind + " " + eventRow.modelData.time
                    cornerRadius: CVTheme.radiusChip
                    width: parent.width
                    height: content.implicitHeight + 10
                    onClicked: card.model.selectEvent(eventRow.modelData.eventID)

                    CVRowHover {
                        anchors.fill: parent
                        cornerRadius: CVTheme.radiusChip
                    }

                    Item {
                        id: content
                        x: 6
                        width: parent.width - 12
                        implicitHeight: Math.max(kind.implicitHeight, 16)
                        anchors.verticalCenter: parent.verticalCenter

                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: CVTheme.spacingStandard
                            CVSymbol {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: eventRow.modelData.symbol
                                size: CVTheme.fontBody
                                color: CVTheme.accent
                                Accessible.ignored: true
                            }
                            Text {
                                id: kind
                                anchors.verticalCenter: parent.verticalCenter
                                text: eventRow.modelData.kind
                                textFormat: Text.PlainText
                                font.pixelSize: CVTheme.fontBody
                                color: CVTheme.label
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: eventRow.modelData.time
                                textFormat: Text.PlainText
                                font.pixelSize: CVTheme.fontBody
                                color: CVTheme.secondary
                            }
                        }

                        Row {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: CVTheme.spacingStandard
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: eventRow.modelData.state
                                textFormat: Text.PlainText
                                font.pixelSize: CVTheme.fontBody
                                color: CVTheme.secondary
                            }
                            CVSymbol {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "chevron.right"
                                size: 10
                                color: CVTheme.tertiary
                                Accessible.ignored: true
                            }
                        }
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 0.5
                    color: CVTheme.separator
                }
            }
        }
    }
}
