// What a dialog shows, top to bottom: its title, its message, whatever the dialog adds, and its
// buttons, trailing-aligned, wrapping when they do not fit, the first one trailing. The lines wrap
// at `lineWidth`; without one, the dialog is as wide as its widest line. It is the dialog node assistive technologies meet, named by the
// title and described by the message.
import QtQuick
import Corvane

Column {
    id: body

    property string title
    property string message
    property real messageLineHeight: 1
    property real lineWidth: -1
    readonly property bool wraps: body.lineWidth >= 0
    property alias titleLabel: titleLabel
    property alias messageLabel: messageLabel
    property alias buttons: buttonFlow.data
    property alias buttonSpacing: buttonFlow.spacing
    default property alias content: extra.data

    spacing: CVTheme.spacingCompact
    Accessible.role: Accessible.Dialog
    Accessible.name: body.title
    Accessible.description: body.message

    Text {
        id: titleLabel
        width: body.wraps ? body.lineWidth : implicitWidth
        visible: body.title !== ""
        text: body.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: CVTheme.fontTitle3
        font.weight: Font.DemiBold
        color: CVTheme.label
    }

    Text {
        id: messageLabel
        width: body.wraps ? body.lineWidth : implicitWidth
        visible: body.message !== ""
        text: body.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: body.messageLineHeight
        font.pixelSize: CVTheme.fontCallout
        font.weight: CVTheme.weightCallout
        color: CVTheme.secondary
    }

    Column {
        id: extra
        width: body.wraps ? body.lineWidth : implicitWidth
        visible: extra.children.length > 0
        spacing: body.spacing
    }

    Flow {
        id: buttonFlow
        width: body.wraps ? body.lineWidth : implicitWidth
        visible: buttonFlow.children.length > 0
        layoutDirection: Qt.RightToLeft
        spacing: CVTheme.spacingCompact
    }
}
