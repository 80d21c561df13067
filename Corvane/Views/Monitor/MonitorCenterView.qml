// The monitor page: a top bar with the tab strip over the eight monitor tabs and the refresh
// interval selector (in one row while both fit, else the strip over the selector), and under it
// the selected tab's pane in one vertical scroll area, which keeps the control with keyboard
// focus in sight. The selected tab is the navigator's. The page starts the status line, keeps the
// command-line tools' owners current through its model and clears the navigator's process focus
// when it goes or its window is hidden.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVContentBackdrop {
    id: page

    // Set by the page area to the route it shows the page for (an AppNavigator.Route).
    property int route: -1
    property MonitorPageModel pageModel
    // The dashboard's model; null makes the dashboard follow the shared monitor.
    property MonitorDashboardModel dashboardModel: null
    // The network tab's model; null makes the network tab follow the shared monitor.
    property MonitorNetworkPaneModel networkModel: null
    // The history tab's model; null makes the tab make its own on the shared monitor.
    property MonitorHistoryPaneModel historyModel: null
    // The processor, memory, GPU, disk and sensors panes' model; null follows the shared monitor.
    property MonitorResourcePanesModel panesModel: null
    readonly property MonitorResourcePanesModel resourcePanes:
        page.panesModel ? page.panesModel : ownPanes.object as MonitorResourcePanesModel
    property var statusLine: MonitorAIAssist
    property bool reduceMotion: CVTheme.reduceMotion
    readonly property int selectedTab: AppNavigator.monitorTab
    readonly property alias topBar: topBar
    readonly property alias tabStrip: strip
    readonly property alias intervalSelector: selector
    // Whether the strip and the selector share one row.
    readonly property bool oneRow: strip.idealWidth + 32 + selector.implicitWidth
                                   <= topBar.contentWidth
    readonly property bool windowShown: page.Window.window !== null && page.Window.window.visible

    // The dashboard's model on the shared monitor, made only when none is given.
    Instantiator {
        id: ownDashboard
        active: page.dashboardModel === null
        delegate: MonitorDashboardModel {}
    }

    // Made while one of its tabs is shown.
    Instantiator {
        id: ownPanes
        active: page.panesModel === null
                && (page.selectedTab === AppNavigator.CPU || page.selectedTab === AppNavigator.GPU
                    || page.selectedTab === AppNavigator.RAM
                    || page.selectedTab === AppNavigator.Disk
                    || page.selectedTab === AppNavigator.Sensors)
        delegate: MonitorResourcePanesModel {}
    }

    onWindowShownChanged: {
        if (!windowShown && pageModel)
            pageModel.clearProcessFocus()
    }
    onSelectedTabChanged: showPane()

    // Loads the selected tab's pane. A component can't see this file's ids, so each pane is
    // loaded by name with its values bound; a tab without a pane shows nothing.
    function showPane() {
        switch (page.selectedTab) {
        case AppNavigator.Dashboard:
            paneLoader.setSource("MonitorDashboardPane.qml", {
                model: Qt.binding(() => page.dashboardModel
                                  ? page.dashboardModel
                                  : ownDashboard.object as MonitorDashboardModel),
                statusLine: Qt.binding(() => page.statusLine)
            })
            break
        case AppNavigator.Network:
            paneLoader.setSource("MonitorNetworkPane.qml", {
                objectName: "networkPane",
                model: Qt.binding(() => page.networkModel
                                  ? page.networkModel
                                  : ownNetwork.object as MonitorNetworkPaneModel),
                statusLine: Qt.binding(() => page.statusLine)
            })
            break
        case AppNavigator.History:
            paneLoader.setSource("History/MonitorHistoryPane.qml",
                                 {model: Qt.binding(() => page.historyModel)})
            break
        case AppNavigator.CPU: showResourcePane("MonitorCPUPane.qml"); break
        case AppNavigator.GPU: showResourcePane("MonitorGPUPane.qml"); break
        case AppNavigator.RAM: showResourcePane("MonitorRAMPane.qml"); break
        case AppNavigator.Disk: showResourcePane("MonitorDiskPane.qml"); break
        case AppNavigator.Sensors: showResourcePane("MonitorSensorsPane.qml"); break
        default: paneLoader.source = ""
        }
    }

    function showResourcePane(file) {
        paneLoader.setSource(file, {model: Qt.binding(() => page.resourcePanes)})
    }

    CVPageBar {
        id: topBar
        objectName: "monitorTopBar"
        readonly property real contentWidth: width - 48
        width: parent.width
        Component.onCompleted: page.statusLine.start()

        Item {
            width: topBar.contentWidth
            height: page.oneRow ? Math.max(strip.height, selector.height)
                                : strip.height + 8 + selector.height

            MonitorTabStrip {
                id: strip
                objectName: "monitorTabStrip"
                width: page.oneRow ? idealWidth : parent.width
                y: page.oneRow ? (parent.height - height) / 2 : 0
                reduceMotion: page.reduceMotion
            }

            MonitorIntervalSelector {
                id: selector
                objectName: "monitorIntervalSelector"
                x: parent.width - width
                y: page.oneRow ? (parent.height - height) / 2 : strip.height + 8
                model: page.pageModel
            }
        }
    }

    Flickable {
        id: scroll
        objectName: "monitorScroll"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: paneLoader.height + 24
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            Accessible.name: L10n.string(AppNavigator.monitorTabs[page.selectedTab]?.titleKey
                                         ?? "route.monitor")
            policy: scroll.contentHeight > scroll.height ? Controls.ScrollBar.AlwaysOn
                                                         : Controls.ScrollBar.AsNeeded
        }

        CVFocusInView {
            flickable: scroll
        }

        Loader {
            id: paneLoader
            objectName: "monitorPane"
            x: 24
            y: 12
            width: scroll.width - 48
            Component.onCompleted: page.showPane()
        }
    }

    // The network model on the shared monitor, made while the tab is shown and none is given.
    Instantiator {
        id: ownNetwork
        active: page.networkModel === null && page.selectedTab === AppNavigator.Network
        delegate: MonitorNetworkPaneModel {}
    }

    Connections {
        target: paneLoader.item as MonitorDashboardPane
        function onSelectTab(tab) { AppNavigator.monitorTab = tab }
        function onOpenNetwork() { AppNavigator.monitorTab = AppNavigator.Network }
    }
}
