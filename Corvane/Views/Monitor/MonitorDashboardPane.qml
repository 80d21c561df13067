// The monitor's dashboard tab: the status line, the four tiles that open their tabs (Left and
// Right move between them), the composite chart beside the host facts, the public exit summary
// and the top processes. Every text comes from `model`; the status line from `statusLine` (the
// shared MonitorAIAssist). Coming on screen it starts the status line and asks for a refresh (a
// polish only with a working assistant configuration and the cooldown passed).
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Column {
    id: pane

    property MonitorDashboardModel model
    property var statusLine: MonitorAIAssist
    // The tab of the tile under the pointer (an AppNavigator.Tab), or null.
    property var hoveredKPI: null

    signal selectTab(int tab)
    signal openNetwork()

    // A later entry on a neighbouring tile is never undone by this tile's exit.
    function hoverEntered(tab) { pane.hoveredKPI = tab }
    function hoverExited(tab) {
        if (pane.hoveredKPI === tab)
            pane.hoveredKPI = null
    }

    spacing: CVTheme.spacingAmple

    Component.onCompleted: {
        pane.statusLine.start()
        pane.statusLine.refreshDashboard(pane.statusLine.aiConfigured(), false)
    }

    MonitorStatusStrip {
        objectName: "statusStrip"
        width: pane.width
        model: pane.model
        statusLine: pane.statusLine
    }

    Row {
        id: tileRow
        objectName: "tileRow"
        readonly property real tileWidth: (pane.width - 3 * spacing) / 4
        readonly property real tileHeight: {
            let tallest = 0
            for (let index = 0; index < tiles.count; ++index) {
                const tile = tiles.itemAt(index)
                if (tile)
                    tallest = Math.max(tallest, tile.implicitHeight)
            }
            return tallest
        }
        width: pane.width
        spacing: CVTheme.spacingRelaxed

        // Left and Right move between the tiles.
        CVFocusGroup {
            id: tileArrows
            repeater: tiles
        }

        Repeater {
            id: tiles
            // Kept by place, so a new snapshot refills the tiles (and the focus stays).
            model: CVValueListModel {
                values: pane.model ? pane.model.tiles : []
            }
            delegate: MonitorKPITile {
                id: tile
                required property monitorTile entry
                required property int index
                objectName: "tile_" + entry.key
                width: tileRow.tileWidth
                height: tileRow.tileHeight
                title: entry.title
                value: entry.value
                hasFraction: entry.hasFraction
                fraction: entry.fraction
                footer: entry.footer
                tint: tileTint.color
                hovered: pane.hoveredKPI === entry.tab
                onPointerEntered: pane.hoverEntered(entry.tab)
                onPointerExited: pane.hoverExited(entry.tab)
                onClicked: pane.selectTab(entry.tab)

                MonitorTintColor {
                    id: tileTint
                    tint: tile.entry.tint
                }
                Keys.onLeftPressed: tileArrows.move(index, -1)
                Keys.onRightPressed: tileArrows.move(index, 1)
            }
        }
    }

    Row {
        id: split
        objectName: "compositeRow"
        readonly property real columnWidth: (pane.width - spacing) / 2
        readonly property real rowHeight: Math.max(composite.implicitHeight, host.implicitHeight)
        width: pane.width
        spacing: CVTheme.spacingRelaxed

        MonitorCompositeCard {
            id: composite
            objectName: "compositeCard"
            width: split.columnWidth
            height: split.rowHeight
            model: pane.model
        }

        MonitorHostCard {
            id: host
            objectName: "hostCard"
            width: split.columnWidth
            height: split.rowHeight
            rows: pane.model ? pane.model.hostRows : []
        }
    }

    MonitorExitCard {
        objectName: "exitCard"
        width: pane.width
        model: pane.model
        onOpenNetwork: pane.openNetwork()
    }

    CVCard {
        objectName: "topProcessesCard"
        width: pane.width
        padding: CVTheme.spacingRelaxed

        Column {
            width: parent.width
            spacing: CVTheme.spacingStandard

            Item {
                width: parent.width
                height: Math.max(section.implicitHeight, cpuButton.height)

                CVSectionTitle {
                    id: section
                    anchors.left: parent.left
                    anchors.right: cpuButton.left
                    anchors.rightMargin: CVTheme.spacingStandard
                    anchors.verticalCenter: parent.verticalCenter
                    title: L10n.string("monitor.top_cpu")
                    meta: L10n.string("monitor.top_by_cpu")
                }

                CVPlainButton {
                    id: cpuButton
                    objectName: "openCPU"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    title: L10n.string("monitor.tab.cpu")
                    onClicked: pane.selectTab(AppNavigator.CPU)

                    Text {
                        text: cpuButton.title
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontSubheadline
                        font.weight: Font.Medium
                        color: CVTheme.accent
                    }
                }
            }

            CVTopProcessList {
                objectName: "topProcessList"
                width: parent.width
                processes: pane.model ? pane.model.topProcesses : []
            }
        }
    }
}
