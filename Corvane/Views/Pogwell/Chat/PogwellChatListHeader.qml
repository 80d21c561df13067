// The top of the conversation list: a little air and, after a restart, the hint that the
// conversation was restored.
import QtQuick
import Corvane

Column {
    id: header

    // The restored conversation's hint; empty when there is none.
    property string hint: ""

    bottomPadding: CVTheme.spacingMedium

    Item {
        width: 1
        height: 4
    }

    Text {
        objectName: "restoredHint"
        visible: header.hint !== ""
        width: header.width - 24
        x: 12
        topPadding: CVTheme.spacingAmple
        bottomPadding: CVTheme.spacingTight
        text: header.hint
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: CVTheme.fontSubheadline
        color: CVTheme.secondary
    }
}
