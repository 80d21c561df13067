// The band at the top of the window: dragging it moves the window through the window system,
// double-clicking it zooms. The move starts only once the pointer has travelled the drag
// distance, so a click or double-click is never handed to the window system.
import QtQuick

MouseArea {
    id: band

    property point pressPoint
    property bool moving: false

    signal zoomRequested()

    acceptedButtons: Qt.LeftButton
    // Moving and zooming are the window system's and the zoom button's to offer to assistive
    // technologies; the band itself is no control.
    Accessible.ignored: true

    onPressed: mouse => {
        pressPoint = Qt.point(mouse.x, mouse.y)
        moving = false
    }
    onPositionChanged: mouse => {
        if (!pressed || moving)
            return
        const distance = Math.hypot(mouse.x - pressPoint.x, mouse.y - pressPoint.y)
        if (distance >= Qt.styleHints.startDragDistance) {
            moving = true
            band.Window.window.startSystemMove()
        }
    }
    onDoubleClicked: band.zoomRequested()
}
