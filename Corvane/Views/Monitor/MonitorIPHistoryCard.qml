// The network tab's public address history: the title with the window chips (3, 5, 7 days, all;
// shared with the dashboard) and the clear button, the current exit address with its place and
// how long it has been stable, and the recorded changes within the window, newest first, or the
// empty state. Addresses, places and network names are plain, selectable text.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVCard {
    id: card

    property MonitorNetworkPaneModel model

    // The clear button was pressed; the pane asks before it clears.
    signal clearRequested()

    padding: CVTheme.spacingRelaxed

    component Capsule: Rectangle {
        radius: height / 2
        color: CVTheme.surfaceInset
        border.width: CVTheme.hairline
        border.color: CVTheme.border
    }

    component SelectableText: TextEdit {
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        selectionColor: CVTheme.surfaceSelected
        selectedTextColor: CVTheme.label
    }

    Column {
        width: parent.width

        Item {
            id: header
            width: parent.width
            height: Math.max(title.implicitHeight, chips.height, clearButton.height) + 10

            Text {
                id: title
                anchors.verticalCenter: chips.verticalCenter
                width: Math.min(implicitWidth, chips.x - 8)
                text: L10n.string("monitor.ip.exit_title")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontTitle3
                font.weight: Font.DemiBold
                color: CVTheme.label
            }

            Capsule {
                id: chips
                objectName: "windowChips"
                x: clearButton.x - 8 - width
                width: chipRow.width + 4
                height: chipRow.height + 4

                Row {
                    id: chipRow
                    x: 2
                    y: 2

                    Repeater {
                        model: card.model ? card.model.windowChips : []

                        delegate: CVPlainButton {
                            id: chip
                            required property monitorWindowChip modelData
                            objectName: "windowChip_" + modelData.days
                            readonly property bool selected: modelData.selected
                            title: modelData.label
                            cornerRadius: height / 2
                            onClicked: card.model.setWindowDays(modelData.days)

                            Rectangle {
                                width: chipLabel.implicitWidth + 14
                                height: chipLabel.implicitHeight + 8
                                radius: height / 2
                                color: chip.selected ? CVTheme.surface : "transparent"

                                Text {
                                    id: chipLabel
                                    anchors.centerIn: parent
                                    text: chip.title
                                    textFormat: Text.PlainText
                                    font.pixelSize: CVTheme.fontFootnote
                                    font.weight: chip.selected ? Font.DemiBold : Font.Normal
                                    color: chip.selected ? CVTheme.label : CVTheme.secondary
                                }
                            }
                        }
                    }
                }
            }

            CVPlainButton {
                id: clearButton
                objectName: "clearHistory"
                anchors.right: parent.right
                title: L10n.string("monitor.clear_history_btn")
                help: L10n.string("monitor.ip.clear_help")
                cornerRadius: height / 2
                onClicked: card.clearRequested()

                Capsule {
                    width: clearLabel.implicitWidth + 16
                    height: clearLabel.implicitHeight + 8

                    Text {
                        id: clearLabel
                        anchors.centerIn: parent
                        text: clearButton.title
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontSubheadline
                        font.weight: Font.Medium
                        color: CVTheme.secondary
                    }
                }

                HoverHandler { id: clearHover }
                Controls.ToolTip.visible: clearHover.hovered
                Controls.ToolTip.delay: 600
                Controls.ToolTip.text: clearButton.help
            }
        }

        // The current exit address.
        Item {
            width: parent.width
            height: current.height + 16

            Column {
                id: current
                y: 8
                width: parent.width
                spacing: CVTheme.spacingTight

                Item {
                    width: parent.width
                    height: Math.max(currentLabel.implicitHeight, address.implicitHeight,
                                     place.implicitHeight)

                    Text {
                        id: currentLabel
                        y: address.baselineOffset - baselineOffset
                        width: 40
                        text: L10n.string("monitor.ip.current_short")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontCallout
                        color: CVTheme.secondary
                    }

                    SelectableText {
                        id: address
                        objectName: "currentAddress"
                        x: 48
                        width: Math.min(implicitWidth, parent.width - x - place.implicitWidth - 8)
                        text: card.model ? card.model.currentAddress : ""
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: CVTheme.fontBody
                        font.weight: Font.DemiBold
                        color: CVTheme.label
                    }

                    SelectableText {
                        id: place
                        objectName: "currentPlace"
                        anchors.right: parent.right
                        y: address.baselineOffset - baselineOffset
                        width: Math.min(implicitWidth, parent.width / 2)
                        horizontalAlignment: Text.AlignRight
                        wrapMode: TextEdit.Wrap
                        text: card.model ? card.model.currentPlace : ""
                        font.pixelSize: CVTheme.fontCallout
                        color: CVTheme.tertiary
                    }
                }

                Item {
                    width: parent.width
                    height: Math.max(stability.implicitHeight, selfBuilt.implicitHeight)

                    Text {
                        id: stability
                        objectName: "stabilityText"
                        width: parent.width - selfBuilt.implicitWidth - 8
                        anchors.baseline: selfBuilt.baseline
                        text: card.model ? card.model.stabilityText : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontSubheadline
                        color: CVTheme.tertiary
                    }

                    Text {
                        id: selfBuilt
                        anchors.right: parent.right
                        text: L10n.string("monitor.ip.self_built")
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontFootnote
                        color: CVTheme.tertiary
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 8.5
            CVRowSeparator {
                y: 4
                width: parent.width
            }
        }

        // The empty state.
        Item {
            objectName: "emptyHistory"
            width: parent.width
            height: visible ? Math.max(emptyTitle.implicitHeight, exitText.implicitHeight) + 20 : 0
            visible: rows.count === 0

            Text {
                id: emptyTitle
                objectName: "emptyTitle"
                y: 10
                width: parent.width - (exitText.visible ? exitText.implicitWidth + 8 : 0)
                text: card.model ? card.model.emptyTitle : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: CVTheme.fontBody
                color: CVTheme.secondary
            }

            Text {
                id: exitText
                objectName: "emptyExitText"
                anchors.right: parent.right
                y: 10
                visible: text !== ""
                text: card.model ? card.model.emptyExitText : ""
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.tertiary
            }
        }

        Repeater {
            id: rows
            model: card.model ? card.model.historyRows : []

            delegate: Column {
                id: entry
                required property monitorAddressChange modelData
                required property int index
                objectName: "historyRow_" + index
                width: parent.width

                Item {
                    width: parent.width
                    height: lines.height + 16

                    Column {
                        id: lines
                        y: 8
                        width: parent.width
                        spacing: CVTheme.spacingNarrow

                        Item {
                            width: parent.width
                            height: Math.max(time.implicitHeight, change.implicitHeight)

                            Text {
                                id: time
                                objectName: "historyTime"
                                y: change.baselineOffset - baselineOffset
                                width: Math.max(88, implicitWidth)
                                text: entry.modelData.time
                                textFormat: Text.PlainText
                                font.pixelSize: CVTheme.fontBody
                                color: CVTheme.label
                            }

                            SelectableText {
                                id: change
                                objectName: "historyText"
                                x: time.width + 8
                                width: parent.width - x
                                horizontalAlignment: Text.AlignRight
                                wrapMode: TextEdit.Wrap
                                text: entry.modelData.text
                                font.pixelSize: CVTheme.fontCallout
                                color: CVTheme.secondary
                            }
                        }

                        Text {
                            objectName: "historySubtitle"
                            width: parent.width
                            visible: entry.modelData.subtitle !== ""
                            horizontalAlignment: Text.AlignRight
                            wrapMode: Text.Wrap
                            text: entry.modelData.subtitle
                            textFormat: Text.PlainText
                            font.pixelSize: CVTheme.fontSubheadline
                            color: CVTheme.tertiary
                        }
                    }
                }

                CVRowSeparator {
                    width: parent.width
                    visible: entry.index < rows.count - 1
                }
            }
        }
    }
}
