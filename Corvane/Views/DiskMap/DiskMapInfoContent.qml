// The about popover's content: the folder's path, the volume's figures, the folder's scan issues
// and how the sizes are counted.
import QtQuick
import Corvane

Column {
    id: info

    required property diskMapInfo info

    spacing: CVTheme.spacingMedium

    Text {
        textFormat: Text.PlainText
        text: L10n.string("diskmap.about")
        color: CVTheme.label
        font.pixelSize: CVTheme.fontBody
        font.weight: Font.DemiBold
    }
    TextEdit {
        width: parent.width
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        text: info.info.path
        textFormat: TextEdit.PlainText
        color: CVTheme.label
        font.pixelSize: CVTheme.fontSubheadline
        font.family: "monospace"
    }
    Rectangle {
        visible: info.info.rows.length > 0
        width: parent.width
        height: 0.5
        color: CVTheme.separator
    }
    Column {
        width: parent.width
        spacing: CVTheme.spacingSnug
        Repeater {
            model: info.info.rows
            delegate: Item {
                id: figure
                required property diskMapInfoRow modelData
                width: parent.width
                height: 16
                Text {
                    textFormat: Text.PlainText
                    text: figure.modelData.label
                    color: CVTheme.secondary
                    font.pixelSize: CVTheme.fontSubheadline
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    text: figure.modelData.value
                    color: CVTheme.label
                    font.pixelSize: CVTheme.fontSubheadline
                    font.weight: Font.Medium
                }
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "diskmap.info.issues"
        visible: text !== ""
        width: parent.width
        wrapMode: Text.Wrap
        text: info.info.issues
        color: CVTheme.secondary
        font.pixelSize: CVTheme.fontSubheadline
    }
    Text {
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.Wrap
        text: L10n.string("diskmap.accounting")
        color: CVTheme.secondary
        font.pixelSize: CVTheme.fontSubheadline
    }
    Text {
        textFormat: Text.PlainText
        visible: text !== ""
        width: parent.width
        wrapMode: Text.Wrap
        text: info.info.unaccountedDetail
        color: CVTheme.secondary
        font.pixelSize: CVTheme.fontSubheadline
    }
}
