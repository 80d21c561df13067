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
    // highlight colour at the top to clear at the centre. It takes no pointer events. Each frame
    // under OpenGL shades every pixel of its textures, yet below the corners the stroke keeps to
    // the sides and below the centre the drawing is clear: so only the band with the corners and
    // a narrow strip down each side to the centre are drawn, each clipped to its part of the
    // card and cut from a canvas of its own that draws the whole highlight at a whole-point
    // offset (the same pixels) and reaches 2 points past each cut, where the scissor's rounding
    // to whole pixels and the texture's filtering look. The software renderer paints only what
    // changed, so there the highlight stays one canvas, clipped below the centre.
    Item {
        id: highlight
        objectName: "surfaceHighlight"
        visible: surface.highlightColor.a > 0

        readonly property real shownBottom: Math.min(surface.height,
                                                     Math.ceil(surface.height / 2) + 2)
        readonly property real bandBottom: Math.min(shownBottom,
                                                    Math.ceil(surface.cornerRadius) + 2)
        // The stroke and its antialiasing lie within 1.5 points of the side.
        readonly property real stripWidth: 4
        readonly property bool inParts: GraphicsInfo.api !== GraphicsInfo.Software
        readonly property real stripHeight: inParts ? shownBottom - bandBottom : 0

        function paint(canvas) {
            const context = canvas.getContext("2d")
            context.reset()
            context.translate(-canvas.surfaceX, -canvas.surfaceY)
            const inset = 0.75
            const radius = Math.max(surface.cornerRadius - inset, 0)
            const gradient = context.createLinearGradient(0, 0, 0, surface.height / 2)
            gradient.addColorStop(0, surface.highlightColor)
            gradient.addColorStop(1, "transparent")
            context.strokeStyle = gradient
            context.lineWidth = CVTheme.hairline
            context.beginPath()
            context.roundedRect(inset, inset, surface.width - 2 * inset,
                                surface.height - 2 * inset, radius, radius)
            context.stroke()
        }

        HighlightPart {
            shown: Qt.rect(-2, -2, surface.width + 4,
                           (highlight.inParts ? highlight.bandBottom : highlight.shownBottom) + 2)
            whole: !highlight.inParts
        }
        HighlightPart {
            shown: Qt.rect(-2, highlight.bandBottom, highlight.stripWidth + 2,
                           highlight.stripHeight)
        }
        HighlightPart {
            shown: Qt.rect(surface.width - highlight.stripWidth, highlight.bandBottom,
                           highlight.stripWidth + 2, highlight.stripHeight)
        }
    }

    // One part of the highlight: `shown` in the surface's coordinates.
    component HighlightPart: Item {
        id: part

        required property rect shown
        // One canvas of the surface's size.
        property bool whole: false

        x: shown.x
        y: shown.y
        width: shown.width
        height: shown.height
        visible: width > 0 && height > 0
        clip: true

        Canvas {
            id: canvas
            // Where the canvas lies in the surface's coordinates, within the surface.
            readonly property real surfaceX: Math.max(0, Math.floor(part.shown.x) - 2)
            readonly property real surfaceY: Math.max(0, Math.floor(part.shown.y) - 2)

            x: surfaceX - part.x
            y: surfaceY - part.y
            width: part.whole ? surface.width
                              : Math.min(surface.width, part.shown.x + part.shown.width + 2) - surfaceX
            height: part.whole ? surface.height
                               : Math.min(surface.height, part.shown.y + part.shown.height + 2)
                                 - surfaceY
            onPaint: highlight.paint(canvas)
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onSurfaceXChanged: requestPaint()
            onSurfaceYChanged: requestPaint()
            Connections {
                target: surface
                function onWidthChanged() { canvas.requestPaint() }
                function onHeightChanged() { canvas.requestPaint() }
                function onHighlightColorChanged() { canvas.requestPaint() }
                function onCornerRadiusChanged() { canvas.requestPaint() }
            }
        }
    }
}
