// The monitor's network tab: the public address change notice while there is one, the overview
// and traffic cards side by side, the details card and the public address history card, which
// asks before it clears the history. Every text comes from `model`; the notice from
// `statusLine` (the shared MonitorAIAssist). Coming on screen it starts the status line and
// recomputes the notice without the assistant.
import QtQuick
import Corvane

Column {
    id: pane

    property MonitorNetworkPaneModel model
    property var statusLine: MonitorAIAssist
    // The link colour of the ring and the link speed bar, sRGB (90, 200, 250).
    readonly property color linkColor: Qt.rgba(90 / 255, 200 / 255, 250 / 255, 1)
    readonly property alias confirmation: confirmation

    spacing: CVTheme.spacingAmple

    Component.onCompleted: {
        pane.statusLine.start()
        pane.statusLine.refreshIPTip(false)
    }

    MonitorIPChangeBanner {
        objectName: "ipChangeBanner"
        width: pane.width
        visible: pane.statusLine.ipTip !== ""
        statusLine: pane.statusLine
    }

    Row {
        id: split
        objectName: "networkSplit"
        readonly property real columnWidth: (pane.width - spacing) / 2
        readonly property real rowHeight: Math.max(overview.implicitHeight, traffic.implicitHeight)
        width: pane.width
        spacing: CVTheme.spacingRelaxed

        MonitorNetworkOverviewCard {
            id: overview
            objectName: "networkOverviewCard"
            width: split.columnWidth
            height: split.rowHeight
            model: pane.model
            linkColor: pane.linkColor
        }

        MonitorNetworkTrafficCard {
            id: traffic
            objectName: "networkTrafficCard"
            width: split.columnWidth
            height: split.rowHeight
            model: pane.model
        }
    }

    MonitorNetworkDetailsCard {
        objectName: "networkDetailsCard"
        width: pane.width
        model: pane.model
    }

    MonitorIPHistoryCard {
        objectName: "ipHistoryCard"
        width: pane.width
        model: pane.model
        onClearRequested: confirmation.ask(L10n.string("monitor.clear_history_title"),
                                           L10n.string("monitor.clear_history_body"),
                                           L10n.string("monitor.clear"),
                                           L10n.string("monitor.cancel"))
    }

    QuitConfirmDialog {
        id: confirmation
        objectName: "clearHistoryConfirmation"
        parent: pane.Window.window ? pane.Window.window.contentItem : pane
        confirmKind: CVButton.Destructive
        onAnswer: confirmed => {
            if (confirmed && pane.model)
                pane.model.clearHistory()
        }
    }
}
