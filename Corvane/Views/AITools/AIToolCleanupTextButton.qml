// A borderless text button of the AI tool cleanup page, in the accent colour while enabled.
import QtQuick
import Corvane

CVPlainButton {
    id: button

    opacity: enabled ? 1 : 0.45
    Accessible.name: button.title

    Text {
        textFormat: Text.PlainText
        text: button.title
        font.pixelSize: CVTheme.fontCallout
        color: CVTheme.accent
    }

    CleanupHelpTip {
        text: button.help
    }
}
