// The hairline between rows: 0.5 points high, starting `leading` points in and running to the
// trailing edge.
import QtQuick
import Corvane

Item {
    id: separator

    property real leading: 0

    implicitHeight: CVTheme.hairline

    Rectangle {
        x: separator.leading
        width: Math.max(0, separator.width - separator.leading)
        height: CVTheme.hairline
        color: CVTheme.separator
    }
}
