// The round button at the trailing end of the navigation bar that opens the window menu.
import QtQuick
import Corvane

Rectangle {
    id: button

    signal clicked()

    width: 28
    height: 28
    radius: 14
    color: hover.hovered || tap.pressed ? CVTheme.rowHover : "transparent"
    activeFocusOnTab: true

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: L10n.string("menu.window_menu")
    Accessible.onPressAction: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    CVSymbol {
        anchors.centerIn: parent
        symbol: "ellipsis.circle"
        color: CVTheme.secondary
        size: 14
        Accessible.ignored: true
    }

    CVFocusRing {
        outset: 0
        cornerRadius: button.radius
        opacity: 1
    }

    HoverHandler {
        id: hover
    }

    TapHandler {
        id: tap
        onTapped: button.clicked()
    }
}
