// The monitor page's history tab: the control card, the storage warning, the range picker or the
// shown event's header, the trends with the sample stepper and the current sample's details (or
// the empty state), the shown event's quit records, and the event list; with the confirmations
// for clearing and quitting and the notice that a quit found its files busy.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Column {
    id: pane

    required property MonitorHistoryPaneModel model
    readonly property Item alertHost: pane.Window.window ? pane.Window.window.contentItem : pane
    readonly property int gridColumns: Math.max(1, Math.floor((width + 12) / (270 + 12)))

    spacing: CVTheme.spacingAmple

    MonitorHistoryControls {
        objectName: "historyControls"
        width: pane.width
        model: pane.model
    }

    Row {
        objectName: "storageError"
        visible: pane.model.storageFailed
        width: pane.width
        spacing: CVTheme.spacingCompact
        CVSymbol {
            symbol: "exclamationmark.triangle"
            size: CVTheme.fontBody
            color: CVTheme.warning
            Accessible.ignored: true
        }
        Text {
            width: pane.width - 24
            text: L10n.string("history.storage_error")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.warning
        }
    }

    MonitorHistoryCapsule {
        objectName: "historyRange"
        visible: !pane.model.eventShown
        name: L10n.string("history.range")
        optionWidth: (Math.min(360, pane.width) - 6) / 2
        options: [{value: false, title: L10n.string("history.recent")},
                  {value: true, title: L10n.string("history.retained")}]
        current: pane.model.showDay
        onPicked: value => pane.model.showDay = value
    }

    Column {
        objectName: "eventHeader"
        visible: pane.model.eventShown
        width: pane.width
        spacing: CVTheme.spacingCompact

        Item {
            width: parent.width
            height: Math.max(backButton.height, headerKind.implicitHeight)

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingMedium
                CVButton {
                    id: backButton
                    objectName: "historyBack"
                    anchors.verticalCenter: parent.verticalCenter
                    title: L10n.string("history.back")
                    symbol: "chevron.left"
                    onClicked: pane.model.back()
                }
                Text {
                    id: headerKind
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.model.event.kind
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontHeadline
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.model.event.time
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontBody
                    color: CVTheme.label
                }
            }

            Text {
                objectName: "eventState"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: pane.model.event.state
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontBody
                color: CVTheme.secondary
            }
        }

        Text {
            width: parent.width
            text: L10n.string("history.event_window")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }
    }

    Column {
        objectName: "historyTrends"
        visible: pane.model.hasSamples
        width: pane.width
        spacing: CVTheme.spacingMedium

        Flow {
            id: grid
            objectName: "trendGrid"
            width: parent.width
            spacing: CVTheme.spacingRelaxed
            readonly property real cellWidth: (width - (pane.gridColumns - 1) * spacing)
                                              / pane.gridColumns
            Repeater {
                // Kept by place, so a recorded frame refills the charts (and the focus stays).
                model: CVValueListModel {
                    values: pane.model.trends
                }
                delegate: MonitorHistoryTrend {
                    id: trendCard
                    required property monitorHistoryTrend entry
                    required property int index
                    objectName: "trend_" + trendCard.index
                    width: grid.cellWidth
                    trend: trendCard.entry
                    history: pane.model
                }
            }
        }

        Text {
            width: parent.width
            text: L10n.string("history.chart_help")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.secondary
        }

        MonitorHistoryStepper {
            objectName: "sampleStepper"
            width: parent.width
            model: pane.model
        }
    }

    MonitorHistoryDetails {
        objectName: "sampleDetails"
        visible: pane.model.hasSamples && pane.model.details.shown
        width: pane.width
        model: pane.model
    }

    Column {
        objectName: "historyEmpty"
        visible: !pane.model.hasSamples
        width: pane.width
        height: Math.max(200, implicitHeight)
        topPadding: 40 // the empty state sits well below the controls, past any padding token
        spacing: CVTheme.spacingStandard
        CVSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "clock.badge.questionmark"
            size: 28
            color: CVTheme.tertiary
            Accessible.ignored: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.string("history.empty")
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontTitle2
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.string("history.empty_body")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontBody
            color: CVTheme.secondary
        }
    }

    Column {
        objectName: "actionRecords"
        visible: pane.model.eventShown
        width: pane.width
        spacing: CVTheme.spacingAmple
        Repeater {
            model: pane.model.actionCards
            delegate: MonitorHistoryActionCard {
                id: actionCard
                required property monitorHistoryAction modelData
                width: pane.width
                record: actionCard.modelData
            }
        }
    }

    MonitorHistoryEvents {
        objectName: "historyEvents"
        width: pane.width
        model: pane.model
    }

    MonitorHistoryAlert {
        objectName: "clearAlert"
        host: pane.alertHost
        shown: pane.model.confirmClear
        title: L10n.string("history.clear_title")
        message: L10n.string("history.clear_body")
        buttons: [{title: L10n.string("common.cancel"), kind: CVButton.Standard, role: "cancel"},
                  {title: L10n.string("history.clear"), kind: CVButton.Destructive,
                   role: "clear"}]
        onChosen: role => pane.model.answerClear(role === "clear")
    }

    MonitorHistoryAlert {
        objectName: "exitAlert"
        host: pane.alertHost
        shown: pane.model.exitPending
        title: L10n.string("history.exit_title")
        message: pane.model.exitBody
        buttons: [{title: L10n.string("common.cancel"), kind: CVButton.Standard, role: "cancel"},
                  {title: L10n.string("history.exit"), kind: CVButton.Destructive,
                   role: "exit"}]
        onChosen: role => role === "exit" ? pane.model.confirmExit() : pane.model.cancelExit()
    }

    MonitorHistoryAlert {
        objectName: "busyAlert"
        host: pane.alertHost
        shown: pane.model.resourceBusy
        title: L10n.string("history.resource_busy")
        buttons: [{title: L10n.string("common.ok"), kind: CVButton.Prominent, role: "ok"}]
        onChosen: pane.model.dismissBusy()
    }
}
