// A circular gauge `size` points square: a `surfaceInset` track, an arc in `tint` from twelve
// o'clock clockwise over the clamped `progress` with round ends, and in the middle the `center`
// figure over its `caption`. The strokes are centred on the circle, so they reach half a line
// width beyond the square.
import QtQuick
import Corvane

Item {
    id: ring

    property real progress: 0
    property real lineWidth: 6
    property real size: 80
    property color tint: CVTheme.accent
    property string center
    property string caption

    readonly property real fraction: CVSupport.gaugeFraction(progress)

    implicitWidth: size
    implicitHeight: size

    Canvas {
        id: canvas
        objectName: "ringCanvas"
        anchors.centerIn: parent
        width: ring.size + ring.lineWidth
        height: ring.size + ring.lineWidth

        onPaint: {
            const context = getContext("2d")
            context.reset()
            const middle = width / 2
            const radius = ring.size / 2
            context.lineWidth = ring.lineWidth
            context.lineCap = "butt"
            context.strokeStyle = CVTheme.surfaceInset
            context.beginPath()
            context.arc(middle, middle, radius, 0, 2 * Math.PI)
            context.stroke()
            if (ring.fraction <= 0)
                return
            context.lineCap = "round"
            context.strokeStyle = ring.tint
            context.beginPath()
            const start = -Math.PI / 2
            context.arc(middle, middle, radius, start, start + 2 * Math.PI * ring.fraction)
            context.stroke()
        }

        Connections {
            target: ring
            function onFractionChanged() { canvas.requestPaint() }
            function onTintChanged() { canvas.requestPaint() }
            function onLineWidthChanged() { canvas.requestPaint() }
            function onSizeChanged() { canvas.requestPaint() }
        }
        Connections {
            target: CVTheme
            function onDarkChanged() { canvas.requestPaint() }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: CVTheme.spacingHairline

        Text {
            objectName: "ringCenter"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ring.center
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontTitle1
            font.weight: Font.DemiBold
            color: CVTheme.label
        }

        Text {
            objectName: "ringCaption"
            anchors.horizontalCenter: parent.horizontalCenter
            text: ring.caption
            textFormat: Text.PlainText
            font.pixelSize: CVTheme.fontCaption
            font.weight: CVTheme.weightCaption
            color: CVTheme.secondary
        }
    }
}
