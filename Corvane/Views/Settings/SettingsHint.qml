// A short explanation under a row's control, aligned to its trailing edge and wrapped at 260
// points.
import QtQuick
import Corvane

Text {
    anchors.right: parent ? parent.right : undefined
    width: Math.min(implicitWidth, 260)
    horizontalAlignment: Text.AlignRight
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: CVTheme.fontCaption
}
