// The dashboard's composite chart card: the overall load figure with its legend, the processor,
// memory and GPU series of the last minute as one chart (at least 180 points high) and the
// time axis.
import QtQuick
import Corvane

CVCard {
    id: card

    property MonitorDashboardModel model

    padding: CVTheme.spacingRelaxed
    implicitHeight: header.height + 10 + 180 + 10 + axis.height + 24

    Item {
        id: column
        width: parent.width
        height: card.height - 24

        Item {
            id: header
            width: parent.width
            height: Math.max(figure.implicitHeight, legend.implicitHeight)

            Column {
                id: figure
                spacing: CVTheme.spacingHairline
                Text {
                    text: L10n.string("monitor.composite").toUpperCase()
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: Font.DemiBold
                    color: CVTheme.secondary
                }
                Row {
                    spacing: CVTheme.spacingTight
                    Text {
                        id: compositeValue
                        objectName: "compositeValue"
                        text: card.model ? card.model.compositeText : "—"
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontTitle1
                        font.weight: Font.DemiBold
                        color: CVTheme.label
                    }
                    Text {
                        anchors.baseline: compositeValue.baseline
                        text: L10n.string("monitor.composite.unit")
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontCallout
                        color: CVTheme.secondary
                    }
                }
            }

            Row {
                id: legend
                anchors.right: parent.right
                spacing: CVTheme.spacingMedium
                MonitorLegendDot { spacing: CVTheme.spacingTight; dotColor: CVTheme.chart1; label: "CPU" }
                MonitorLegendDot {
                    spacing: CVTheme.spacingTight
                    dotColor: CVTheme.chart2
                    label: L10n.string("diag.kpi.memory")
                }
                MonitorLegendDot { spacing: CVTheme.spacingTight; dotColor: CVTheme.chart3; label: "GPU" }
            }
        }

        // Takes the height the card has beyond the header and the axis, at least 180 points.
        MonitorLineChart {
            objectName: "compositeChart"
            y: header.height + 10
            width: parent.width
            height: Math.max(180, axis.y - 10 - y)
            kind: MonitorLineChart.Triple
            series: card.model ? [card.model.cpuSeries, card.model.ramSeries,
                                  card.model.gpuSeries] : []
            colors: [CVTheme.chart1, CVTheme.chart2, CVTheme.chart3]
            gridColor: CVTheme.separator
        }

        Item {
            id: axis
            y: Math.max(header.height + 10 + 180 + 10, parent.height - height)
            width: parent.width
            height: startLabel.implicitHeight
            Text {
                id: startLabel
                text: "-60s"
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontFootnote
                color: CVTheme.tertiary
            }
            Text {
                anchors.right: parent.right
                text: L10n.string("monitor.chart.now")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontFootnote
                color: CVTheme.tertiary
            }
        }
    }
}
