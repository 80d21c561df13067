// Right-aligned metadata of a row (a size, a count, a time) on one line. `columnWidth` is the
// column's minimum width, so the column lines up from row to row; a wider text widens the column
// as far as the row leaves room and is only then truncated. With `emphasis` the text is larger
// and darker.
import QtQuick
import Corvane

Item {
    id: meta

    property string text
    property real columnWidth: 0
    property bool emphasis: false

    implicitWidth: Math.max(columnWidth, label.implicitWidth)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    implicitHeight: label.implicitHeight

    Text {
        id: label
        objectName: "metaText"
        anchors.fill: parent
        text: meta.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: meta.emphasis ? CVTheme.fontCallout : CVTheme.fontSubheadline
        font.weight: meta.emphasis ? Font.Medium : Font.Normal
        color: meta.emphasis ? CVTheme.secondary : CVTheme.tertiary
        Accessible.ignored: true
    }
}
