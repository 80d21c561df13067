// The main window: frameless, painted with the content colour, with the title band at the top
// (moves the window, double-click maximizes), the window buttons where the desktop puts them
// (either end or both) and resize edges around it. The root view is placed as the window's
// content and fills it; the band lies under its top 48 points, so areas of the root view that
// take no clicks move the window.
import QtQuick
import Corvane

Window {
    id: window

    default property alias content: contentArea.data
    readonly property int titleBandHeight: 48
    // Follows the window system's reports, for the maximize button's glyph.
    readonly property bool maximized: visibility === Window.Maximized

    // Whether the window is shown and not minimized, after every change of its state.
    signal visibilityReported(bool visible)

    function toggleZoom() {
        // The state as it is now: `maximized` hears of a change only when the window system
        // reports it.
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

    Item {
        id: contentArea
        objectName: "contentArea"
        anchors.fill: parent
    }

    WindowButtons {
        objectName: "leadingWindowButtons"
        // Above the content; after it in the keyboard's order, so Tab reaches the window's own
        // buttons last, whichever end they stand at.
        z: 1
        x: WindowControls.edgeMargin
        y: (window.titleBandHeight - height) / 2
        controls: WindowControls.leading
        windowActive: window.active
        maximized: window.maximized
        onCloseRequested: window.close()
        onMinimizeRequested: window.showMinimized()
        onMaximizeRequested: window.toggleZoom()
    }

    WindowButtons {
        objectName: "trailingWindowButtons"
        z: 1
        x: window.width - WindowControls.edgeMargin - width
        y: (window.titleBandHeight - height) / 2
        controls: WindowControls.trailing
        windowActive: window.active
        maximized: window.maximized
        onCloseRequested: window.close()
        onMinimizeRequested: window.showMinimized()
        onMaximizeRequested: window.toggleZoom()
    }

    WindowResizeFrame {
        anchors.fill: parent
        enabled: window.visibility === Window.Windowed
    }
}
