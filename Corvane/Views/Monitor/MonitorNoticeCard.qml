// A card that stands for a monitor pane's missing content: one `secondary` text with 20 points
// above and below.
import QtQuick
import Corvane

CVCard {
    id: card

    property string text

    padding: CVTheme.spacingRelaxed

    Text {
        objectName: "noticeText"
        width: parent.width
        topPadding: CVTheme.spacingWide
        bottomPadding: CVTheme.spacingWide
        text: card.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: CVTheme.fontBody
        color: CVTheme.secondary
    }
}
