// The card behind one row of a grouped list drawn row by row: the surface with the outline, its
// top corners rounded on the first row of the group and its bottom corners on the last.
import QtQuick
import Corvane

Item {
    id: card

    property bool first: false
    property bool last: false
    readonly property real cornerRadius: CVTheme.radiusCard

    clip: true

    Rectangle {
        x: 0
        y: card.first ? 0 : -card.cornerRadius
        width: card.width
        height: card.height + (card.first ? 0 : card.cornerRadius) + (card.last ? 0 : card.cornerRadius)
        radius: card.cornerRadius
        color: CVTheme.surface
        border.color: CVTheme.subtleBorder
        border.width: CVTheme.hairline
    }
}
