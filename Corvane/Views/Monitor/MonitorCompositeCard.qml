// The dashboard's composite chart card: the overall load figure with its legend, the processor,
// memory and GPU series of the last minute as one chart (at least 180 points high) and the
// time axis.
import QtQuick
import Corvane

CVCard {
    id: card

    property MonitorDashboardModel model

    padding: 12
    implicitHeight: column.implicitHeight + 24

    component LegendDot: Row {
        property color dotColor
        property string label
        spacing: 4
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: parent.dotColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: CVTheme.secondary
        }
    }

    Column {
        id: column
        width: parent.width
        height: Math.max(implicitHeight, card.height - 24)
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(figure.implicitHeight, legend.implicitHeight)

            Column {
                id: figure
                spacing: 2
                Text {
                    text: L10n.string("monitor.composite").toUpperCase()
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: CVTheme.secondary
                }
                Row {
                    spacing: 4
                    Text {
                        id: compositeValue
                        objectName: "compositeValue"
                        text: card.model ? card.model.compositeText : "—"
                        textFormat: Text.PlainText
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                        font.features: { "tnum": 1 }
                        color: CVTheme.label
                    }
                    Text {
                        anchors.baseline: compositeValue.baseline
                        text: L10n.string("monitor.composite.unit")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: CVTheme.secondary
                    }
                }
            }

            Row {
                id: legend
                anchors.right: parent.right
                spacing: 10
                LegendDot { dotColor: CVTheme.chart1; label: "CPU" }
                LegendDot { dotColor: CVTheme.chart2; label: L10n.string("diag.kpi.memory") }
                LegendDot { dotColor: CVTheme.chart3; label: "GPU" }
            }
        }

        MonitorLineChart {
            objectName: "compositeChart"
            width: parent.width
            height: Math.max(180, column.height - y - axis.height - column.spacing)
            kind: MonitorLineChart.Triple
            series: card.model ? [card.model.cpuSeries, card.model.ramSeries,
                                  card.model.gpuSeries] : []
            colors: [CVTheme.chart1, CVTheme.chart2, CVTheme.chart3]
            gridColor: CVTheme.separator
        }

        Item {
            id: axis
            width: parent.width
            height: startLabel.implicitHeight
            Text {
                id: startLabel
                text: "-60s"
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: CVTheme.tertiary
            }
            Text {
                anchors.right: parent.right
                text: L10n.string("monitor.chart.now")
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: CVTheme.tertiary
            }
        }
    }
}
