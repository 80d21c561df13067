// A thin bar for a fraction: a `surfaceInset` capsule track as wide as the bar, and over it a
// capsule in `tint` as wide as the clamped `progress` (below 0 empty, 1 or more full, not a
// number full). The caller gives the bar its height.
import QtQuick
import Corvane

Item {
    id: bar

    property real progress: 0
    property color tint: CVTheme.accent

    readonly property real fraction: CVSupport.gaugeFraction(progress)

    implicitHeight: 6

    Rectangle {
        objectName: "barTrack"
        anchors.fill: parent
        radius: height / 2
        color: CVTheme.surfaceInset
    }

    Rectangle {
        objectName: "barFill"
        width: bar.width * bar.fraction
        height: bar.height
        radius: height / 2
        visible: width > 0
        color: bar.tint
    }
}
