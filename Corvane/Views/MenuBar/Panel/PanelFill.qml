// A 6-point capsule track with the used share filled in `tint`; no fill without a value.
import QtQuick
import Corvane

Item {
    id: fill

    // A number, or undefined for no reading.
    property var value
    property color tint: CVTheme.blue

    readonly property var fillWidth: PanelGraphicsGeometry.fillWidth(value, width)

    Accessible.ignored: true

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 6
        radius: CVTheme.radiusBar
        color: Qt.rgba(CVTheme.secondary.r, CVTheme.secondary.g, CVTheme.secondary.b, 0.12)

        Rectangle {
            visible: fill.fillWidth !== undefined
            width: fill.fillWidth === undefined ? 0 : fill.fillWidth
            height: parent.height
            radius: CVTheme.radiusBar
            color: fill.tint
        }
    }
}
