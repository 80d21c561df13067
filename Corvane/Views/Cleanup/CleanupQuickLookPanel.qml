// The in-app preview of an item's file, over the page: the picture or the beginning of the text
// when the file is one, otherwise its name, size and kind. Escape or Close dismisses it.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: panel

    // The page model's preview values.
    property var values: ({})
    readonly property string kindKey: {
        switch (values.kind) {
        case "image": return "cleanup.quicklook.kind_image"
        case "text": return "cleanup.quicklook.kind_text"
        case "folder": return "cleanup.quicklook.kind_folder"
        default: return "cleanup.quicklook.kind_other"
        }
    }
    readonly property string message: {
        if (values.status === "notRegular")
            return L10n.string("cleanup.quicklook.not_regular")
        if (values.status === "unreadable")
            return L10n.string("cleanup.quicklook.unreadable")
        if (values.kind === "other")
            return L10n.string("cleanup.quicklook.no_preview")
        return values.truncated ? L10n.string("cleanup.quicklook.truncated") : ""
    }

    signal closed()

    implicitWidth: 560
    implicitHeight: 420
    radius: 10
    color: CVTheme.content
    border.width: 0.5
    border.color: CVTheme.border
    focus: true
    Keys.onEscapePressed: panel.closed()

    Column {
        id: heading
        x: 16
        y: 14
        width: parent.width - 32 - closeButton.width
        spacing: 2
        Text {
            objectName: "quickLookName"
            width: parent.width
            text: panel.values.name || ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
        Text {
            objectName: "quickLookFacts"
            text: L10n.string(panel.kindKey) + (panel.values.status === "shown"
                                                ? " · " + (panel.values.size || "") : "")
            font.pixelSize: 11
            color: CVTheme.secondary
        }
    }

    Controls.Button {
        id: closeButton
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12
        text: L10n.string("cleanup.quicklook.close")
        onClicked: panel.closed()
    }

    Item {
        id: body
        x: 16
        y: heading.y + heading.height + 12
        width: parent.width - 32
        height: parent.height - y - 16 - (messageText.visible ? messageText.height + 6 : 0)

        Image {
            objectName: "quickLookImage"
            visible: panel.values.kind === "image"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: visible ? panel.values.imageSource : ""
            asynchronous: true
        }
        Flickable {
            visible: panel.values.kind === "text"
            anchors.fill: parent
            contentHeight: textBody.implicitHeight
            clip: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {}
            TextEdit {
                id: textBody
                objectName: "quickLookText"
                width: parent.width
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.WrapAnywhere
                text: visible ? panel.values.text : ""
                font.family: "monospace"
                font.pixelSize: 11
                color: CVTheme.label
            }
        }
    }

    Text {
        id: messageText
        objectName: "quickLookMessage"
        visible: panel.message !== ""
        x: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        width: parent.width - 32
        wrapMode: Text.Wrap
        text: panel.message
        font.pixelSize: 11
        color: CVTheme.secondary
    }
}
