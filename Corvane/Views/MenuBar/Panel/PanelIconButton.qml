// A borderless symbol button of the menu bar panel, 28 points wide, with a tooltip that is also
// its accessible name. It is a Tab stop with the focus ring; a click never gives it focus.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Controls.AbstractButton {
    id: button

    property string symbol
    property real size: 13
    property string help

    width: 28
    height: 26
    focusPolicy: Qt.TabFocus
    Accessible.name: help
    contentItem: Item {
        CVSymbol {
            anchors.centerIn: parent
            symbol: button.symbol
            size: button.size
            color: button.hovered ? CVTheme.label : CVTheme.secondary
        }
    }
    background: Item {}

    CVFocusRing {
        cornerRadius: CVTheme.radiusSmall
    }

    Controls.ToolTip {
        visible: button.hovered && button.help !== ""
        delay: 600
        text: button.help
    }
}
