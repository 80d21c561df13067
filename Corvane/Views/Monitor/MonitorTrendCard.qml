// The trend half of the memory and GPU panes: a title over the last minute's chart of one series
// in `tint` and its time axis. With fewer than 2 values the chart draws its grid alone.
import QtQuick
import Corvane

Column {
    id: trend

    property string title
    property var values: []
    property color tint
    property real chartHeight: 118

    spacing: CVTheme.spacingMedium

    CVSectionTitle {
        width: parent.width
        title: trend.title
    }

    MonitorLineChart {
        objectName: "trendChart"
        width: parent.width
        height: trend.chartHeight
        kind: MonitorLineChart.Single
        series: [trend.values]
        colors: [trend.tint]
        gridColor: CVTheme.separator
    }

    MonitorChartAxis {
        width: parent.width
    }
}
