// The raised look that cards and grouped lists share: a rounded surface with a soft shadow below
// it, then the content, then a hairline outline and a highlight along the top edge that fades out
// by the vertical centre. Under increased contrast the outline is the opaque border, 1 point
// wide, and shadow and highlight are gone. The outline lies inside the edge.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

Item {
    id: surface

    property real cornerRadius: CVTheme.radiusCard
    property bool increasedContrast: CVTheme.increasedContrast
    default property alias content: contentArea.data
    readonly property alias contentArea: contentArea

    readonly property color shadowColor: increasedContrast ? "transparent" : CVTheme.cardShadow
    readonly property color outlineColor: increasedContrast ? CVTheme.border : CVTheme.subtleBorder
    readonly property real outlineWidth: increasedContrast ? CVTheme.lineRegular : CVTheme.hairline
    readonly property color highlightColor: increasedContrast ? "transparent" : CVTheme.cardTopHighlight

    // A shadow of blur radius 3, one point down: three stacked rectangles, each a point larger,
    // whose rings fade outwards (0.75, 0.4 and 0.15 of the shadow colour's opacity). Each is only
    // a border reaching at least 2 points under the fill, which hides the rest (save under a
    // translucent parent, where it showed through): under OpenGL every frame would otherwise
    // shade it three times over the whole card.
    Repeater {
        model: [0.35, 0.25, 0.15]
        delegate: Rectangle {
            required property real modelData
            required property int index
            readonly property real ring: index + 1
            visible: surface.shadowColor.a > 0
            x: -ring
            y: -ring + 1
            z: -1 - index
            width: surface.width + 2 * ring
            height: surface.height + 2 * ring
            radius: surface.cornerRadius > 0 ? surface.cornerRadius + ring : 0
            color: "transparent"
            border.width: ring + 3
            border.color: Qt.rgba(surface.shadowColor.r, surface.shadowColor.g,
                                  surface.shadowColor.b, surface.shadowColor.a * modelData)
        }
    }

    Rectangle {
        objectName: "surfaceFill"
        anchors.fill: parent
        radius: surface.cornerRadius
        color: CVTheme.surface
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    Rectangle {
        objectName: "surfaceOutline"
        anchors.fill: parent
        radius: surface.cornerRadius
        color: "transparent"
        border.width: surface.outlineWidth
        border.color: surface.outlineColor
    }

    // The top highlight: the edge inset by 0.5, stroked 0.5 wide inside that edge, from the
    // highlight colour at the top to clear at the centre. It takes no pointer events. Below the
    // centre its texture is clear, so only the upper half is drawn (each frame under OpenGL
    // shades every pixel of it); the clip reaches 2 points past the edges, where the scissor's
    // rounding to whole pixels cannot cut off a stroke pixel.
    Item {
        x: -2
        y: -2
        width: surface.width + 4
        height: Math.min(surface.height, Math.ceil(surface.height / 2) + 2) + 2
        clip: true

        Canvas {
            id: highlight
            objectName: "surfaceHighlight"
            x: 2
            y: 2
            width: surface.width
            height: surface.height
            visible: surface.highlightColor.a > 0
            onPaint: {
                const context = getContext("2d")
                context.reset()
                const inset = 0.75
                const radius = Math.max(surface.cornerRadius - inset, 0)
                const gradient = context.createLinearGradient(0, 0, 0, height / 2)
                gradient.addColorStop(0, surface.highlightColor)
                gradient.addColorStop(1, "transparent")
                context.strokeStyle = gradient
                context.lineWidth = CVTheme.hairline
                context.beginPath()
                context.roundedRect(inset, inset, width - 2 * inset, height - 2 * inset, radius,
                                    radius)
                context.stroke()
            }
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            Connections {
                target: surface
                function onHighlightColorChanged() { highlight.requestPaint() }
                function onCornerRadiusChanged() { highlight.requestPaint() }
            }
        }
    }
}
