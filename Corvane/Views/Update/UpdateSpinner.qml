// The update control's indeterminate indicator: a small accent arc that turns while `running`.
import QtQuick
import Corvane

Item {
    id: spinner

    property bool running: true

    width: 12
    height: 12

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.lineWidth = 1.6
            context.lineCap = "round"
            context.strokeStyle = CVTheme.accent
            context.beginPath()
            context.arc(width / 2, height / 2, width / 2 - 1, 0, 1.5 * Math.PI)
            context.stroke()
        }
        Connections {
            target: CVTheme
            function onDarkChanged() { canvas.requestPaint() }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
