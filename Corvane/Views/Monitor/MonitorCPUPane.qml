// The processor tab: the overall usage ring with the system, user and idle split and the last
// minute's trend beside the per-core grid, then the busiest processes. The grid has 4 columns
// from 224 points of width on, else 2, and starts with 4 until its width is known.
pragma ComponentBehavior: Bound
import QtQuick
import Corvane

Column {
    id: pane

    property MonitorResourcePanesModel model
    readonly property monitorCPU cpu: pane.model ? pane.model.cpu : pane.emptyPane
    // What the panes show without a model.
    property monitorCPU emptyPane
    property int coreGridColumns: 4

    function gridWidthChanged(width) {
        const columns = pane.model ? pane.model.coreGridColumns(width) : pane.coreGridColumns
        if (columns !== pane.coreGridColumns)
            pane.coreGridColumns = columns
    }

    spacing: CVTheme.spacingAmple

    CVEqualSplit {
        id: split
        objectName: "cpuSplit"
        width: pane.width
        spacing: CVTheme.spacingRelaxed

        leftContent: MonitorSplitCard {
            objectName: "overallCard"
            columnHeight: split.columnHeight

            Column {
                width: parent.width
                spacing: CVTheme.spacingRelaxed

                CVSectionTitle {
                    width: parent.width
                    title: L10n.string("monitor.cpu.overall")
                }

                Row {
                    width: parent.width
                    spacing: CVTheme.spacingAmple

                    CVRing {
                        id: ring
                        objectName: "cpuRing"
                        anchors.verticalCenter: parent.verticalCenter
                        progress: pane.cpu.ringFraction
                        lineWidth: 8
                        size: 104
                        tint: CVTheme.chart1
                        center: pane.cpu.usage || "\u2014"
                        caption: L10n.string("monitor.cpu.usage")
                    }

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - ring.width - parent.spacing
                        spacing: CVTheme.spacingStandard

                        Repeater {
                            model: pane.cpu.split
                            delegate: MonitorValueRow {
                                required property monitorLine modelData
                                objectName: "splitRow"
                                width: parent.width
                                label: modelData.label
                                value: modelData.value
                            }
                        }
                    }
                }

                Column {
                    objectName: "cpuTrend"
                    visible: pane.cpu.trend.length >= 2
                    width: parent.width
                    spacing: CVTheme.spacingTight

                    Text {
                        text: L10n.string("monitor.cpu.trend")
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontSubheadline
                        font.weight: Font.Medium
                        color: CVTheme.secondary
                    }

                    MonitorLineChart {
                        width: parent.width
                        height: 68
                        kind: MonitorLineChart.Single
                        series: [pane.cpu.trend]
                        colors: [CVTheme.chart1]
                        gridColor: CVTheme.separator
                    }
                }
            }
        }

        rightContent: MonitorSplitCard {
            objectName: "perCoreCard"
            columnHeight: split.columnHeight

            Column {
                width: parent.width
                spacing: CVTheme.spacingStandard

                CVSectionTitle {
                    width: parent.width
                    title: L10n.string("monitor.cpu.per_core")
                }

                Grid {
                    id: grid
                    objectName: "coreGrid"
                                        readonly property real cellWidth:
                        Math.max(10, (width - (columns - 1) * columnSpacing) / columns)
                    visible: pane.cpu.cores.length > 0
                    width: parent.width
                    columns: pane.coreGridColumns
                    columnSpacing: CVTheme.spacingStandard
                    rowSpacing: CVTheme.spacingStandard
                    onWidthChanged: pane.gridWidthChanged(width)
                    Component.onCompleted: pane.gridWidthChanged(width)

                    Repeater {
                        model: pane.cpu.cores
                        delegate: Rectangle {
                            id: coreCell
                            required property monitorCore modelData
                            objectName: "coreCell"
                            width: grid.cellWidth
                            height: cell.implicitHeight + 16
                            radius: CVTheme.radiusField
                            color: CVTheme.surfaceInset

                            Column {
                                id: cell
                                x: 8
                                y: 8
                                width: parent.width - 16
                                spacing: CVTheme.spacingTight

                                Text {
                                    objectName: "coreLabel"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: coreCell.modelData.label
                                    textFormat: Text.PlainText
                                    font.pixelSize: CVTheme.fontFootnote
                                    color: CVTheme.tertiary
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: coreCell.modelData.value
                                    textFormat: Text.PlainText
                                    font.pixelSize: CVTheme.fontCallout
                                    font.weight: Font.DemiBold
                                    color: CVTheme.label
                                }
                                CVProgressBar {
                                    width: parent.width
                                    height: 3
                                    progress: coreCell.modelData.fraction
                                    tint: CVTheme.chart1
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    MonitorProcessCard {
        objectName: "cpuProcesses"
        width: pane.width
        title: L10n.string("monitor.top_cpu")
        processes: pane.cpu.processes
    }
}
