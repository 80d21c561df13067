// The GPU tab: the first listed GPU with its utilization ring, vendor, utilization and cores
// beside the last minute's trend, then one small card for every further GPU; without any GPU a
// notice card alone.
pragma ComponentBehavior: Bound
import QtQuick
import Corvane

Column {
    id: pane

    property MonitorResourcePanesModel model
    readonly property monitorGPU gpu: pane.model ? pane.model.gpu : pane.emptyPane
    // What the pane shows without a model: the notice card.
    property monitorGPU emptyPane

    spacing: CVTheme.spacingAmple

    MonitorNoticeCard {
        objectName: "gpuEmptyCard"
        visible: pane.gpu.empty
        width: pane.width
        text: L10n.string("monitor.gpu.empty")
    }

    CVEqualSplit {
        id: split
        objectName: "gpuSplit"
        visible: !pane.gpu.empty
        width: pane.width
        spacing: CVTheme.spacingRelaxed

        leftContent: MonitorSplitCard {
            objectName: "primaryCard"
            columnHeight: split.columnHeight

            Column {
                width: parent.width
                spacing: CVTheme.spacingRelaxed

                CVSectionTitle {
                    objectName: "gpuTitle"
                    width: parent.width
                    title: pane.gpu.title
                }

                Row {
                    width: parent.width
                    spacing: CVTheme.spacingLoose

                    CVRing {
                        id: ring
                        objectName: "gpuRing"
                        anchors.verticalCenter: parent.verticalCenter
                        progress: pane.gpu.ringFraction
                        lineWidth: 8
                        size: 104
                        tint: CVTheme.chart3
                        center: pane.gpu.utilization || "\u2014"
                        caption: L10n.string("monitor.gpu.util")
                    }

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - ring.width - parent.spacing
                        spacing: CVTheme.spacingStandard

                        Repeater {
                            model: pane.gpu.details
                            delegate: MonitorValueRow {
                                required property monitorLine modelData
                                objectName: "gpuDetail"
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
            objectName: "gpuTrendCard"
            columnHeight: split.columnHeight

            MonitorTrendCard {
                width: parent.width
                title: L10n.string("monitor.gpu.trend")
                values: pane.gpu.trend
                tint: CVTheme.chart3
                chartHeight: 118
            }
        }
    }

    Repeater {
        model: pane.gpu.others
        delegate: CVCard {
            id: otherCard
            required property monitorGPUCard modelData
            objectName: "otherGPU"
            width: pane.width
            padding: CVTheme.spacingRelaxed

            Column {
                width: parent.width
                spacing: CVTheme.spacingStandard

                Text {
                    width: parent.width
                    text: otherCard.modelData.model
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: CVTheme.fontTitle3
                    font.weight: Font.DemiBold
                    color: CVTheme.label
                }

                Repeater {
                    model: otherCard.modelData.rows
                    delegate: MonitorValueRow {
                        required property monitorLine modelData
                        width: parent.width
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }
        }
    }
}
