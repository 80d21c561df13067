// The hairline between rows: 0.5 points high, starting `leading` points in and running to the
// trailing edge.
import QtQuick
import Corvane

Item {
    id: separator

    property real leading: 0

    implicitHeight: 0.5

    Rectangle {
        x: separator.leading
        width: Math.max(0, separator.width - separator.leading)
        height: 0.5
        color: CVTheme.separator
    }
}
