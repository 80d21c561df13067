// The connection test's line under the assistant's cards, while there is one: success in the
// success colour, anything else as a warning; at most three lines, selectable so an error can be
// copied.
import QtQuick
import Corvane

TextEdit {
    id: line

    required property AssistantSettingsModel assistant

    visible: assistant !== null && assistant.testResult !== ""
    width: parent ? parent.width : implicitWidth
    height: visible ? Math.min(implicitHeight, Math.ceil(metrics.lineSpacing * 3)) : 0
    clip: true
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    text: assistant ? assistant.testResult : ""
    font.pixelSize: CVTheme.fontCallout
    color: assistant && assistant.testResultIsSuccess ? CVTheme.success : CVTheme.warning
    selectionColor: CVTheme.accent
    selectedTextColor: "white"

    FontMetrics {
        id: metrics
        font: line.font
    }
}
