// The network tab's overview card: the title with the media label, the link usage ring (a dash
// without a link) and the download, upload, signal and link speed metrics with their thin bars.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

CVCard {
    id: card

    property MonitorNetworkPaneModel model
    property color linkColor

    function tintOf(kind: int): color {
        switch (kind) {
        case MonitorNetworkMetric.Download: return CVTheme.chart1
        case MonitorNetworkMetric.Upload: return CVTheme.chart4
        case MonitorNetworkMetric.Signal: return CVTheme.success
        default: return card.linkColor
        }
    }

    padding: CVTheme.spacingRelaxed

    Column {
        width: parent.width
        spacing: CVTheme.spacingAmple

        Item {
            width: parent.width
            height: title.implicitHeight

            Text {
                id: title
                text: L10n.string("monitor.net.overview")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontTitle3
                font.weight: Font.DemiBold
                color: CVTheme.label
            }

            Text {
                objectName: "mediaLabel"
                anchors.right: parent.right
                anchors.left: title.right
                anchors.leftMargin: CVTheme.spacingStandard
                anchors.baseline: title.baseline
                horizontalAlignment: Text.AlignRight
                text: card.model ? card.model.mediaLabel : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontCallout
                color: CVTheme.tertiary
            }
        }

        Row {
            width: parent.width
            spacing: 18 // the metric columns, between the spacing tokens

            CVRing {
                id: ring
                objectName: "bandwidthRing"
                lineWidth: 10
                size: 120
                tint: card.linkColor
                progress: card.model ? card.model.ringProgress : 0
                center: card.model ? card.model.ringCenter : "—"
                caption: L10n.string("monitor.net.bandwidth")
            }

            Column {
                width: parent.width - ring.width - parent.spacing
                anchors.verticalCenter: ring.verticalCenter
                spacing: CVTheme.spacingMedium

                Repeater {
                    model: card.model ? card.model.metrics : []

                    delegate: Column {
                        id: metric
                        required property monitorMetric modelData
                        objectName: "metric_" + modelData.key
                        width: parent.width
                        spacing: CVTheme.spacingTight

                        Item {
                            width: parent.width
                            height: Math.max(metricTitle.implicitHeight, metricValue.implicitHeight)

                            Text {
                                id: metricTitle
                                width: parent.width - metricValue.implicitWidth - 8
                                text: metric.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: CVTheme.fontCallout
                                color: CVTheme.secondary
                            }

                            Text {
                                id: metricValue
                                objectName: "metricValue"
                                anchors.right: parent.right
                                text: metric.modelData.value
                                textFormat: Text.PlainText
                                font.pixelSize: CVTheme.fontCallout
                                font.weight: Font.DemiBold
                                color: CVTheme.label
                            }
                        }

                        CVProgressBar {
                            objectName: "metricBar"
                            width: parent.width
                            height: 5
                            visible: metric.modelData.showBar
                            progress: metric.modelData.progress
                            tint: card.tintOf(metric.modelData.kind)
                        }
                    }
                }
            }
        }
    }
}
