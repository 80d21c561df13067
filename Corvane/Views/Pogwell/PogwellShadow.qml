// A soft shadow under a rounded shape: rings around the shape's outline, `offsetY` points down,
// fading outwards over `blur` points from `strength` of black. Put it first, behind the shape.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Item {
    id: shadow

    property real cornerRadius: 12
    property real blur: 8
    property real offsetY: 3
    property real strength: 0.12
    readonly property int rings: 6

    anchors.fill: parent

    Repeater {
        model: shadow.rings
        delegate: Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / shadow.rings
            x: -spread
            y: -spread + shadow.offsetY
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.cornerRadius + spread
            // Each ring adds a share; the sum under the shape is `strength`.
            color: Qt.rgba(CVTheme.cardShadow.r, CVTheme.cardShadow.g, CVTheme.cardShadow.b,
                           shadow.strength / shadow.rings)
        }
    }
}
