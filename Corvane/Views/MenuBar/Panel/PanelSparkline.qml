// The recent history of a series: a 1.5-point line over an area shaded from the top down.
import QtQuick
import QtQuick.Shapes
import Corvane

Item {
    id: sparkline

    property var values: []
    property color tint: CVTheme.mint
    // A number, or undefined to scale to the largest value shown.
    property var maximum

    readonly property var points: PanelGraphicsGeometry.sparklinePoints(values, maximum, width, height)

    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        visible: sparkline.points.length >= 2

        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: sparkline.height
                GradientStop { position: 0; color: Qt.rgba(sparkline.tint.r, sparkline.tint.g, sparkline.tint.b, 0.25) }
                GradientStop { position: 1; color: Qt.rgba(sparkline.tint.r, sparkline.tint.g, sparkline.tint.b, 0.02) }
            }
            startX: 0
            startY: sparkline.height
            PathPolyline {
                path: sparkline.points.concat([Qt.point(sparkline.width, sparkline.height),
                                               Qt.point(0, sparkline.height)])
            }
        }

        ShapePath {
            strokeColor: sparkline.tint
            strokeWidth: 1.5
            fillColor: "transparent"
            PathPolyline { path: sparkline.points }
        }
    }
}
