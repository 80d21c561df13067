// A row that is one button: the title with a trailing chevron; a click anywhere on it emits
// `clicked`, and it highlights while hovered.
import QtQuick
import Corvane

CVPlainButton {
    id: row

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(36, label.implicitHeight + 18)
    height: implicitHeight

    CVRowHover {}

    Text {
        id: label
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - 28 - chevron.width - 8)
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: CVTheme.fontBody
        color: CVTheme.label
    }

    CVSymbol {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: CVTheme.spacingAmple
        anchors.verticalCenter: parent.verticalCenter
        symbol: "chevron.right"
        size: 11
        color: CVTheme.tertiary
    }
}
