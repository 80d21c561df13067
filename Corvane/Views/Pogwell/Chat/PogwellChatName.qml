// The assistant's name over its replies.
import QtQuick
import Corvane

Text {
    text: L10n.string("pet.skin.knight")
    textFormat: Text.PlainText
    font.pixelSize: CVTheme.fontCaption
    font.weight: Font.DemiBold
    color: CVTheme.secondary
}
