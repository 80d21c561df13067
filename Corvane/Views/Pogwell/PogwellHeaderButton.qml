// A 28 × 28 symbol button of the chat panel's header, its whole square taking the click, with
// `title` as tooltip and accessible name.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVPlainButton {
    id: button

    property string symbol
    property real symbolSize: 12

    width: 28
    height: 28
    help: title

    CVSymbol {
        x: (28 - width) / 2
        y: (28 - height) / 2
        symbol: button.symbol
        size: button.symbolSize
        weight: Font.DemiBold
        color: CVTheme.secondary
        Accessible.ignored: true
    }

    Controls.ToolTip.visible: hover.hovered
    Controls.ToolTip.delay: 600
    Controls.ToolTip.text: button.title
    HoverHandler { id: hover }
}
