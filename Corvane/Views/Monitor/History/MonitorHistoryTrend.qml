// One trend of the history tab: its title and the current sample's reading over a painted chart
// of the shown frames (or the unavailable note when no frame has the reading). Pressing or
// dragging on the chart selects that moment for every chart; from the keyboard the chart is a Tab
// stop whose Left and Right step to the previous and next sample and End back to the latest. It
// reads as its title with the current sample's reading.
import QtQuick
import Corvane

CVCard {
    id: card

    required property monitorHistoryTrend trend
    required property MonitorHistoryPaneModel history

    padding: CVTheme.spacingRelaxed

    Column {
        width: parent.width
        spacing: CVTheme.spacingCompact

        MonitorTintColor {
            id: trendTint
            tint: card.trend.tint
        }

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, readout.implicitHeight)

            Text {
                id: title
                width: parent.width - readout.implicitWidth - 8
                text: card.trend.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: CVTheme.fontSubheadline + 1
                font.weight: Font.DemiBold
                color: CVTheme.label
            }

            Text {
                id: readout
                objectName: "trendReadout"
                anchors.right: parent.right
                anchors.baseline: title.baseline
                text: card.trend.readout !== "" ? card.trend.readout
                                                : L10n.string("history.no_data_short")
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontSubheadline
                font.weight: Font.DemiBold
                color: card.trend.readout !== "" ? trendTint.color : CVTheme.tertiary
            }
        }

        Text {
            objectName: "metricUnavailable"
            visible: card.trend.points.length === 0
            width: parent.width
            height: 90
            verticalAlignment: Text.AlignVCenter
            text: L10n.string("history.metric_unavailable")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCaption
            color: CVTheme.secondary
        }

        MonitorLineChart {
            id: chart
            objectName: "trendChart"
            visible: card.trend.points.length > 0
            width: parent.width
            height: 100
            kind: MonitorLineChart.Trend
            points: card.trend.points
            rangeStart: card.history.rangeStart
            rangeEnd: card.history.rangeEnd
            axisTop: card.trend.axisTop
            selection: card.history.selection
            colors: [trendTint.color]
            gridColor: CVTheme.separator
            ruleColor: CVTheme.secondary
            activeFocusOnTab: true
            Accessible.role: Accessible.Chart
            Accessible.name: card.trend.title
            Accessible.description: readout.text
            Keys.onLeftPressed: card.history.stepBack()
            Keys.onRightPressed: card.history.stepForward()
            Keys.onPressed: event => {
                if (event.key === Qt.Key_End) {
                    card.history.latest()
                    event.accepted = true
                }
            }

            CVFocusRing {
                cornerRadius: CVTheme.radiusSmall
            }

            MouseArea {
                anchors.fill: parent
                onPressed: mouse => card.history.selectTime(chart.timeAt(mouse.x))
                onPositionChanged: mouse => {
                    if (pressed)
                        card.history.selectTime(chart.timeAt(mouse.x))
                }
            }
        }
    }
}
