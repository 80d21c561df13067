// A card in one half of a monitor pane's CVEqualSplit: as wide as its column and as high as
// `columnHeight` (the split's), so both halves end level; its own height comes from its content.
import QtQuick
import Corvane

Item {
    id: frame

    default property alias content: card.content
    property real columnHeight: 0

    implicitHeight: card.implicitHeight
    height: implicitHeight

    CVCard {
        id: card
        width: parent.width
        height: Math.max(frame.columnHeight, implicitHeight)
        padding: CVTheme.spacingRelaxed
    }
}
