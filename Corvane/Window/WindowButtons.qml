// Close, minimize and zoom at the leading end of the title band: at x 18, 38 and 58, centred in
// the band. They show their symbols while the pointer is over any of them, and turn grey while
// the window is inactive.
import QtQuick
import Corvane

Item {
    id: buttons

    property bool windowActive: true
    readonly property bool hovered: hover.hovered

    signal closeRequested()
    signal minimizeRequested()
    signal zoomRequested()

    width: 72

    HoverHandler {
        id: hover
    }

    WindowButton {
        objectName: "closeButton"
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        kind: WindowButton.Close
        fill: CVTheme.danger
        active: buttons.windowActive || buttons.hovered
        showsSymbol: buttons.hovered
        accessibleName: L10n.string("window.close")
        onClicked: buttons.closeRequested()
    }

    WindowButton {
        objectName: "minimizeButton"
        x: 38
        anchors.verticalCenter: parent.verticalCenter
        kind: WindowButton.Minimize
        fill: CVTheme.warning
        active: buttons.windowActive || buttons.hovered
        showsSymbol: buttons.hovered
        accessibleName: L10n.string("window.minimize")
        onClicked: buttons.minimizeRequested()
    }

    WindowButton {
        objectName: "zoomButton"
        x: 58
        anchors.verticalCenter: parent.verticalCenter
        kind: WindowButton.Zoom
        fill: CVTheme.success
        active: buttons.windowActive || buttons.hovered
        showsSymbol: buttons.hovered
        accessibleName: L10n.string("window.zoom")
        onClicked: buttons.zoomRequested()
    }
}
