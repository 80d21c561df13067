// The main window: frameless, painted with the content colour, with the title band at the top
// (moves the window, double-click zooms), the window buttons at its leading end and resize edges
// around it. The root view is placed as the window's content and fills it; the band lies under
// its top 48 points, so areas of the root view that take no clicks move the window.
import QtQuick
import Corvane

Window {
    id: window

    default property alias content: contentArea.data
    readonly property int titleBandHeight: 48

    // Whether the window is shown and not minimized, after every change of its state.
    signal visibilityReported(bool visible)

    function toggleZoom() {
        if (window.visibility === Window.Maximized)
            window.showNormal()
        else
            window.showMaximized()
    }

    title: "Corvane"
    flags: Qt.Window | Qt.FramelessWindowHint
    color: CVTheme.content

    WindowChromeInstaller {}

    MainWindowVisibilityObserver {
        onVisibilityReported: visible => window.visibilityReported(visible)
    }

    WindowTitleBand {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: window.titleBandHeight
        onZoomRequested: window.toggleZoom()
    }

    WindowButtons {
        objectName: "windowButtons"
        // Above the content, yet first in the keyboard's reading order.
        z: 1
        height: window.titleBandHeight
        windowActive: window.active
        onCloseRequested: window.close()
        onMinimizeRequested: window.showMinimized()
        onZoomRequested: window.toggleZoom()
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        anchors.fill: parent
    }

    WindowResizeFrame {
        anchors.fill: parent
        enabled: window.visibility === Window.Windowed
    }
}
