// A reply's thinking behind a disclosure. Whether it is open lives in the chat session, so it
// survives redraws and scrolling and ends when the conversation is cleared.
import QtQuick
import Corvane

Column {
    id: disclosure

    property string messageID
    property string thinking
    property bool expanded: false
    property var vm

    spacing: CVTheme.spacingTight

    CVDisclosureButton {
        id: toggle
        objectName: "thinkingToggle"
        title: L10n.string("chat.thinking")
        expanded: disclosure.expanded
        onToggled: open => disclosure.vm.setThinkingExpanded(disclosure.messageID, open)

        Row {
            spacing: CVTheme.spacingTight

            CVSymbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: disclosure.expanded ? "chevron.down" : "chevron.right"
                size: 9
                weight: Font.DemiBold
                color: CVTheme.tertiary
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: toggle.title
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontCaption
                font.weight: Font.Medium
                color: CVTheme.tertiary
            }
        }
    }

    TextEdit {
        objectName: "thinkingText"
        visible: disclosure.expanded
        width: disclosure.width
        text: disclosure.thinking
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        readOnly: true
        selectByMouse: true
        font.pixelSize: CVTheme.fontSubheadline
        color: CVTheme.secondary
        selectionColor: CVTheme.surfaceSelected
    }
}
