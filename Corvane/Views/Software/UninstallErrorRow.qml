// One failure of an uninstall or a helper operation: its message, the path it names when the
// table keeps one, and a button that shows the item in the file manager while something is there.
// A press that finds the item gone hides the button for the life of the row.
import QtQuick
import Corvane

Column {
    id: row

    // An entry of the failure table.
    property uninstallError entry
    property color tint: CVTheme.warning
    property bool revealUnavailable: false
    // The button asks to show `path` in the file manager; the handler sets revealUnavailable when
    // nothing is there any more.
    signal revealRequested(string path)

    width: parent ? parent.width : implicitWidth
    spacing: CVTheme.spacingCompact

    Row {
        width: parent.width
        spacing: CVTheme.spacingTight
        CVSymbol {
            id: mark
            symbol: "exclamationmark.circle"
            size: CVTheme.fontCaption
            color: row.tint
            anchors.top: parent.top
            anchors.topMargin: CVTheme.spacingPixel
        }
        Text {
            objectName: "errorMessage"
            width: parent.width - mark.width - parent.spacing
            text: row.entry.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: CVTheme.fontCaption
            color: row.tint
        }
    }
    TextEdit {
        objectName: "errorPath"
        visible: row.entry.path !== ""
        width: parent.width
        text: row.entry.path
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        font.pixelSize: CVTheme.fontCaption
        color: CVTheme.secondary
    }
    CVButton {
        objectName: "errorReveal"
        visible: row.entry.revealPath !== "" && !row.revealUnavailable
        symbol: "folder"
        title: L10n.string("uninstall.error.show_finder")
        Accessible.name: L10n.format("uninstall.error.finder_label",
                                     [row.entry.revealPath.split("/").pop()])
        onClicked: row.revealRequested(row.entry.revealPath)
    }
}
