// The hover highlight of a row: put it first in the row (it fills the row, behind the row's
// content). While the pointer is over the row it shows a `rowHover` fill, rounded by
// `cornerRadius` (0 or less gives square corners), fading in and out over 0.12 seconds unless
// motion is reduced. Inside a CVGroupedList the fill is cut to the group's rounded corners.
import QtQuick
import Corvane

Item {
    id: highlight

    property real cornerRadius: 0
    property bool reduceMotion: CVTheme.reduceMotion
    readonly property bool hovered: hover.hovered

    // The group this row lies in, if any.
    readonly property Item group: {
        for (let item = parent; item; item = item.parent) {
            if (item.isGroupedList === true)
                return item
        }
        return null
    }

    anchors.fill: parent
    z: -1

    // On the row itself: a row's ancestors always learn of the pointer, whatever lies on top.
    HoverHandler {
        id: hover
        parent: highlight.parent
    }

    Canvas {
        id: fill
        objectName: "hoverFill"
        anchors.fill: parent
        opacity: highlight.hovered ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: !highlight.reduceMotion
            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
        }

        onPaint: {
            const context = getContext("2d")
            context.reset()
            const group = highlight.group
            if (group) {
                // The group's rounded shape in this canvas's coordinates.
                const origin = fill.mapFromItem(group, 0, 0)
                const radius = Math.max(group.cornerRadius, 0)
                context.beginPath()
                context.roundedRect(origin.x, origin.y, group.width, group.height, radius, radius)
                context.clip()
            }
            context.fillStyle = CVTheme.rowHover
            context.beginPath()
            if (highlight.cornerRadius > 0)
                context.roundedRect(0, 0, width, height, highlight.cornerRadius,
                                    highlight.cornerRadius)
            else
                context.rect(0, 0, width, height)
            context.fill()
        }
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()

        Connections {
            target: CVTheme
            function onDarkChanged() { fill.requestPaint() }
        }
    }
}
