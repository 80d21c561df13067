// The sample stepper: previous and next sample, the sample menu (the current sample's time and
// its place in the list; its entries, one per shown frame, are made only for the rows in view),
// and the button back to following the latest sample.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVCard {
    id: card

    required property MonitorHistoryPaneModel model
    readonly property monitorHistoryStepper step: model.stepper

    padding: CVTheme.spacingMedium

    Item {
        width: parent.width
        height: Math.max(row.height, latestButton.height)

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            spacing: CVTheme.spacingMedium

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.string("history.sample")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCaption
                font.weight: Font.DemiBold
                color: CVTheme.secondary
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingTight

                CVButton {
                    objectName: "previousSample"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 26
                    implicitHeight: 22
                    symbol: "chevron.left"
                    title: ""
                    help: L10n.string("history.prev_frame")
                    Accessible.name: L10n.string("history.prev_frame")
                    enabled: card.step.canGoBack
                    onClicked: card.model.stepBack()
                }

                CVPlainButton {
                    id: menuButton
                    objectName: "monitor.history.sample"
                    anchors.verticalCenter: parent.verticalCenter
                    title: card.step.time
                    implicitWidth: menuLabel.implicitWidth + 16
                    implicitHeight: menuLabel.implicitHeight + 6
                    width: implicitWidth
                    height: implicitHeight
                    onClicked: sampleMenu.open()

                    Row {
                        id: menuLabel
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: CVTheme.spacingCompact

                        Text {
                            objectName: "sampleTime"
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.step.time
                            textFormat: Text.PlainText
                            font.pixelSize: CVTheme.fontCallout
                            font.weight: Font.DemiBold
                            color: CVTheme.label
                        }

                        Text {
                            objectName: "sampleCounter"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: card.step.index >= 0
                            text: card.step.counter
                            textFormat: Text.PlainText
                            font.pixelSize: CVTheme.fontFootnote
                            color: CVTheme.tertiary
                        }

                        CVSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.down"
                            size: 9
                            color: CVTheme.secondary
                            Accessible.ignored: true
                        }
                    }

                    Controls.Popup {
                        id: sampleMenu
                        objectName: "sampleMenu"
                        y: menuButton.height + 2
                        width: 200
                        height: Math.min(320, list.contentHeight + 2 * padding)
                        padding: CVTheme.spacingTight
                        onOpened: list.positionViewAtIndex(Math.max(0, card.step.index),
                                                           ListView.Center)

                        background: Rectangle {
                            radius: CVTheme.radiusControl
                            color: CVTheme.surface
                            border.width: CVTheme.hairline
                            border.color: CVTheme.border
                        }

                        // The list's id makes this assignment immediate, as it should be.
                        // qmllint disable deferred-property-id
                        contentItem: ListView {
                            id: list
                            objectName: "sampleList"
                            clip: true
                            model: sampleMenu.visible ? card.model.sampleMenu : null
                            boundsBehavior: Flickable.StopAtBounds
                            Controls.ScrollBar.vertical: Controls.ScrollBar {}
                            delegate: CVPlainButton {
                                id: entry
                                required property int index
                                required property string text
                                width: ListView.view.width
                                height: 22
                                title: entry.text
                                onClicked: {
                                    card.model.chooseSample(entry.index)
                                    sampleMenu.close()
                                }

                                Rectangle {
                                    anchors.fill: parent
                                    radius: CVTheme.radiusSmall
                                    color: CVTheme.accent
                                    visible: entry.index === card.step.index
                                }

                                Text {
                                    x: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entry.text
                                    textFormat: Text.PlainText
                                    font.pixelSize: CVTheme.fontBody
                                    color: entry.index === card.step.index ? "white" : CVTheme.label
                                }
                            }
                        }
                        // qmllint enable deferred-property-id
                    }
                }

                CVButton {
                    objectName: "nextSample"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 26
                    implicitHeight: 22
                    symbol: "chevron.right"
                    title: ""
                    help: L10n.string("history.next_frame")
                    Accessible.name: L10n.string("history.next_frame")
                    enabled: card.step.canGoForward
                    onClicked: card.model.stepForward()
                }
            }
        }

        CVButton {
            id: latestButton
            objectName: "latestSample"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 22
            title: L10n.string("history.latest_frame")
            enabled: card.step.canGoLatest
            onClicked: card.model.latest()
        }
    }
}
