// A small capsule label of the monitor panes: the text in 10-point semibold `tint` on a capsule of
// the same colour at 12 % opacity, padded by `horizontalPadding` and `verticalPadding`.
import QtQuick
import Corvane

Rectangle {
    id: badge

    property string text
    property color tint: CVTheme.secondary
    property real horizontalPadding: 7 // a capsule wider than its text by less than any token
    property real verticalPadding: CVTheme.spacingNarrow

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)

    Text {
        id: label
        objectName: "badgeText"
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font.pixelSize: CVTheme.fontFootnote
        font.weight: Font.DemiBold
        color: badge.tint
    }
}
