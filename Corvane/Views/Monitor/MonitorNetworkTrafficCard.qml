// The network tab's traffic card: the total rate of the primary interface as the headline with
// the number of samples, the download and upload legend, and the last minute's download and
// upload rates as one chart at least 160 points high.
import QtQuick
import Corvane

CVCard {
    id: card

    property MonitorNetworkPaneModel model

    padding: CVTheme.spacingRelaxed
    implicitHeight: header.height + 10 + 160 + 24

    Item {
        width: parent.width
        height: card.height - 24

        Item {
            id: header
            width: parent.width
            height: Math.max(figure.implicitHeight, legend.implicitHeight)

            Column {
                id: figure
                width: parent.width - legend.width - 8
                spacing: CVTheme.spacingHairline

                Text {
                    width: parent.width
                    text: L10n.string("monitor.net.traffic").toUpperCase()
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: Font.DemiBold
                    color: CVTheme.secondary
                }

                Row {
                    spacing: CVTheme.spacingTight

                    Text {
                        id: headline
                        objectName: "trafficHeadline"
                        text: card.model ? card.model.headline : ""
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontTitle1
                        font.weight: Font.DemiBold
                        color: CVTheme.label
                    }

                    Text {
                        objectName: "sampleCount"
                        anchors.baseline: headline.baseline
                        text: card.model ? card.model.sampleCountText : ""
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontCallout
                        color: CVTheme.secondary
                    }
                }
            }

            Row {
                id: legend
                anchors.right: parent.right
                spacing: CVTheme.spacingRelaxed
                MonitorLegendDot { dotColor: CVTheme.chart1; label: L10n.string("monitor.net.download") }
                MonitorLegendDot { dotColor: CVTheme.chart4; label: L10n.string("monitor.net.upload") }
            }
        }

        MonitorLineChart {
            objectName: "trafficChart"
            y: header.height + 10
            width: parent.width
            height: Math.max(160, parent.height - y)
            kind: MonitorLineChart.Dual
            series: card.model ? [card.model.downSeries, card.model.upSeries] : []
            colors: [CVTheme.chart1, CVTheme.chart4]
            gridColor: CVTheme.separator
        }
    }
}
