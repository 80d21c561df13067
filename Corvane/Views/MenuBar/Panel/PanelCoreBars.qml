// One bar per core (the first 32), bottom-aligned, 3 points apart, at least 1 point high.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Item {
    id: bars

    property var values: []
    property color tint: CVTheme.mint

    readonly property var heights: PanelGraphicsGeometry.coreBarHeights(values, height)

    Accessible.ignored: true

    Row {
        anchors.fill: parent
        spacing: CVTheme.spacingNarrow

        Repeater {
            model: bars.heights.length
            Rectangle {
                required property int index
                anchors.bottom: parent.bottom
                width: Math.max(0, (bars.width - 3 * (bars.heights.length - 1)) / bars.heights.length)
                height: bars.heights[index]
                radius: 1 // a core bar's rounding, under the smallest radius token
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.lighter(bars.tint, 1.15) }
                    GradientStop { position: 1; color: bars.tint }
                }
            }
        }
    }
}
