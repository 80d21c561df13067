// A card that stands for a monitor pane's missing content: one `secondary` text with 20 points
// above and below.
import QtQuick
import Corvane

CVCard {
    id: card

    property string text

    padding: 12

    Text {
        objectName: "noticeText"
        width: parent.width
        topPadding: 20
        bottomPadding: 20
        text: card.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: CVTheme.secondary
    }
}
