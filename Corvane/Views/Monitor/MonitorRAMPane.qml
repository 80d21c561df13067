// The memory tab: the used fraction as a ring with the pressure badge and the breakdown beside
// the last minute's trend, then the processes with the largest footprint.
import QtQuick
import Corvane

Column {
    id: pane

    property MonitorResourcePanesModel model
    readonly property monitorRAM ram: pane.model ? pane.model.ram : pane.emptyPane
    // What the pane shows without a model.
    property monitorRAM emptyPane

    MonitorTintColor {
        id: pressureTone
        tint: pane.ram.pressureTint
    }

    spacing: CVTheme.spacingAmple

    CVEqualSplit {
        id: split
        objectName: "ramSplit"
        width: pane.width
        spacing: CVTheme.spacingRelaxed

        leftContent: MonitorSplitCard {
            objectName: "usageCard"
            columnHeight: split.columnHeight

            Column {
                width: parent.width
                spacing: CVTheme.spacingRelaxed

                Row {
                    spacing: CVTheme.spacingStandard

                    CVSectionTitle {
                        anchors.verticalCenter: parent.verticalCenter
                        title: L10n.string("monitor.ram.title")
                    }

                    MonitorTintBadge {
                        objectName: "pressureBadge"
                        anchors.verticalCenter: parent.verticalCenter
                        text: pane.ram.pressure
                        tint: pressureTone.color
                    }
                }

                Row {
                    width: parent.width
                    spacing: CVTheme.spacingAmple

                    CVRing {
                        id: ring
                        objectName: "ramRing"
                        anchors.verticalCenter: parent.verticalCenter
                        progress: pane.ram.ringFraction
                        lineWidth: 8
                        size: 108
                        tint: CVTheme.chart2
                        center: pane.ram.usedPercent || "\u2014"
                        caption: L10n.string("monitor.ram.used")
                    }

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - ring.width - parent.spacing
                        spacing: 7 // the breakdown lines fill the ring's height; no token fits

                        Repeater {
                            model: pane.ram.breakdown
                            delegate: MonitorValueRow {
                                required property monitorLine modelData
                                objectName: "breakdownRow"
                                width: parent.width
                                label: modelData.label
                                value: modelData.value
                            }
                        }
                    }
                }
            }
        }

        rightContent: MonitorSplitCard {
            objectName: "ramTrendCard"
            columnHeight: split.columnHeight

            MonitorTrendCard {
                width: parent.width
                title: L10n.string("monitor.ram.trend")
                values: pane.ram.trend
                tint: CVTheme.chart2
                chartHeight: 126
            }
        }
    }

    MonitorProcessCard {
        objectName: "ramProcesses"
        width: pane.width
        title: L10n.string("monitor.ram.top")
        processes: pane.ram.processes
    }
}
