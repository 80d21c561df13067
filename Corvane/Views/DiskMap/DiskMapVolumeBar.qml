// The thin capacity bar of the volume holding the scope: used space, then the purgeable space
// that fits after it. Takes no space without a volume.
import QtQuick
import Corvane

Item {
    id: bar

    required property diskMapHeader header

    visible: header.showsBar
    implicitHeight: visible ? 6 : 0
    height: implicitHeight
    Accessible.ignored: true

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: CVTheme.surfaceInset
        clip: true

        Row {
            height: parent.height
            Rectangle {
                objectName: "diskmap.volumeBar.used"
                width: track.width * bar.header.usedFraction
                height: parent.height
                color: CVTheme.chart1
            }
            Rectangle {
                readonly property real span: track.width * bar.header.purgeableFraction
                visible: span > 1
                width: span
                height: parent.height
                color: Qt.rgba(CVTheme.chart6.r, CVTheme.chart6.g, CVTheme.chart6.b, 0.45)
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: CVTheme.hairline
        border.color: CVTheme.subtleBorder
    }
}
