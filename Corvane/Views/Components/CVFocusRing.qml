// The keyboard focus ring of the shared views: a ring in the theme's accent just outside its
// parent, shown while the parent (or `target`) has active focus. Mouse presses never show it,
// since they do not give these items focus.
import QtQuick
import Corvane

Rectangle {
    property Item target: parent
    property real outset: CVTheme.spacingNarrow
    property real cornerRadius: CVTheme.radiusControl

    objectName: "focusRing"
    anchors.fill: target
    anchors.margins: -outset
    radius: cornerRadius + outset
    color: "transparent"
    border.width: CVTheme.lineFocus
    border.color: CVTheme.accent
    opacity: 0.6
    visible: target !== null && target.activeFocus
    Accessible.ignored: true
}
