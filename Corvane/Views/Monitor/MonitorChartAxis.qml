// The time axis under a monitor chart of the last minute: "-60s" at the leading edge and "now" at
// the trailing edge, 10 points `tertiary`.
import QtQuick
import Corvane

Item {
    implicitHeight: startLabel.implicitHeight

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
