// The divider between rows of the AI tool cleanup preview, inset 42 points from the leading edge.
import QtQuick
import Corvane

Item {
    implicitHeight: 1
    Rectangle {
        x: 42
        width: parent.width - 42
        height: 1
        color: CVTheme.separator
    }
}
