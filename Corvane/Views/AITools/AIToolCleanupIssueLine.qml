// One scan issue of the AI tool cleanup page: its readable text, with the raw code as hover help.
import QtQuick
import Corvane

Row {
    id: line

    required property aiToolCleanupIssue issue

    spacing: CVTheme.spacingCompact

    CVSymbol {
        symbol: "info.circle"
        size: CVTheme.fontCaption
        color: CVTheme.secondary
    }
    Text {
        objectName: "aitools.issue"
        width: line.width - 6 - CVTheme.fontCaption
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: line.issue.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: CVTheme.fontCaption
        color: CVTheme.secondary
        CleanupHelpTip {
            text: line.issue.code
        }
    }
}
