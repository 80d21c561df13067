// The in-app preview of an item's file, over the page: the picture or the beginning of the text
// when the file is one, otherwise its name, size and kind. Escape or Close dismisses it.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVSheet {
    id: panel

    // The page model's preview of the file (a cleanupQuickLook value), or null.
    property var values: null

    signal closed()

    // The panel's size.
    implicitWidth: 560
    implicitHeight: 420
    onCancelled: panel.closed()

    Column {
        id: heading
        x: CVTheme.paddingControl
        y: 14
        width: parent.width - 2 * CVTheme.paddingControl - closeButton.width
        spacing: CVTheme.spacingHairline
        Text {
            objectName: "quickLookName"
            width: parent.width
            text: panel.values?.name ?? ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: CVTheme.fontBody
            font.weight: Font.DemiBold
            color: CVTheme.label
        }
        Text {
            objectName: "quickLookFacts"
            textFormat: Text.PlainText
            text: panel.values?.facts ?? ""
            font.pixelSize: CVTheme.fontSubheadline
            font.weight: CVTheme.weightSubheadline
            color: CVTheme.secondary
        }
    }

    CVButton {
        id: closeButton
        objectName: "quickLookClose"
        anchors.right: parent.right
        anchors.rightMargin: CVTheme.spacingRelaxed
        y: CVTheme.spacingRelaxed
        title: L10n.string("cleanup.quicklook.close")
        onClicked: panel.closed()
    }

    Item {
        id: body
        x: CVTheme.paddingControl
        y: heading.y + heading.height + CVTheme.spacingRelaxed
        width: parent.width - 2 * CVTheme.paddingControl
        height: parent.height - y - CVTheme.paddingControl
                - (messageText.visible ? messageText.height + CVTheme.spacingCompact : 0)

        Image {
            objectName: "quickLookImage"
            visible: panel.values?.isImage ?? false
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: visible ? panel.values.imageSource : ""
            asynchronous: true
        }
        Flickable {
            visible: panel.values?.isText ?? false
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
                font.pixelSize: CVTheme.fontSubheadline
                font.weight: CVTheme.weightSubheadline
                color: CVTheme.label
            }
        }
    }

    Text {
        id: messageText
        objectName: "quickLookMessage"
        textFormat: Text.PlainText
        visible: text !== ""
        x: CVTheme.paddingControl
        anchors.bottom: parent.bottom
        anchors.bottomMargin: CVTheme.paddingRow
        width: parent.width - 2 * CVTheme.paddingControl
        wrapMode: Text.Wrap
        text: panel.values?.message ?? ""
        font.pixelSize: CVTheme.fontSubheadline
        font.weight: CVTheme.weightSubheadline
        color: CVTheme.secondary
    }
}
