// One residual row of the uninstall preview: its checkbox (locked for a retained item and for a
// bundle that stays), name, kind tag, path, retention text and size. Its context menu reveals the
// item while it exists and copies its path.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVListRowChrome {
    id: chrome

    // A row of the sheet model.
    property uninstallResidualRow row
    property UninstallSheetModel sheetModel: null

    showSeparator: row.showSeparator
    separatorLeading: 40
    horizontalPadding: CVTheme.paddingRow
    verticalPadding: CVTheme.spacingCompact

    CVRowHover {
        cornerRadius: 0
    }

    CVCheckbox {
        id: box
        objectName: "uninstall.item." + chrome.row.id
        width: parent.width
        title: chrome.row.name
        isOn: chrome.row.checked
        enabled: !chrome.row.locked
        Accessible.description: chrome.row.hint
        onToggled: on => chrome.sheetModel.setRowSelected(chrome.row.id, on)
        onContextMenuRequested: chrome.openMenu(box, 0, box.height)
        Controls.ToolTip.visible: hover.hovered && chrome.row.hint !== ""
        Controls.ToolTip.text: chrome.row.hint
        Controls.ToolTip.delay: 600

        Item {
            width: box.width - 36
            height: Math.max(texts.implicitHeight, size.implicitHeight)
            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: size.left
                anchors.rightMargin: CVTheme.spacingStandard
                anchors.verticalCenter: parent.verticalCenter
                spacing: CVTheme.spacingHairline
                Row {
                    spacing: CVTheme.spacingCompact
                    width: parent.width
                    Text {
                        id: name
                        width: Math.min(implicitWidth, parent.width - tag.width - 6)
                        text: chrome.row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontBody
                        font.weight: Font.Medium
                        color: CVTheme.label
                    }
                    Rectangle {
                        id: tag
                        anchors.verticalCenter: parent.verticalCenter
                        width: tagText.implicitWidth + 12
                        height: tagText.implicitHeight + 2
                        radius: height / 2
                        color: CVTheme.surfaceInset
                        Text {
                            id: tagText
                            objectName: "kindTag"
                            anchors.centerIn: parent
                            text: chrome.row.kindTitle
                            textFormat: Text.PlainText
                            font.pixelSize: CVTheme.fontFootnote
                            font.weight: Font.DemiBold
                            color: CVTheme.secondary
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: chrome.row.path
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.pixelSize: CVTheme.fontFootnote
                    font.family: "monospace"
                    color: CVTheme.tertiary
                    CVCopyPathMenu {
                        path: chrome.row.path
                        activeFocusOnTab: false
                    }
                }
                Text {
                    objectName: "retentionText"
                    visible: text !== ""
                    width: parent.width
                    text: chrome.row.retention
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: CVTheme.fontSubheadline
                    color: CVTheme.warning
                }
            }
            Text {
                id: size
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: chrome.row.size
                textFormat: Text.PlainText
                font.pixelSize: CVTheme.fontSubheadline
                color: CVTheme.secondary
            }
        }
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: point => chrome.openMenu(chrome, point.position.x, point.position.y)
    }

    function openMenu(item, x, y) {
        menu.revealable = chrome.sheetModel !== null && chrome.sheetModel.pathExists(chrome.row.path)
        menu.popup(item, x, y)
    }

    CVContextMenu {
        id: menu
        property bool revealable: false
        Controls.MenuItem {
            objectName: "revealItem"
            text: L10n.string("diskmap.reveal")
            visible: menu.revealable
            height: visible ? implicitHeight : 0
            onTriggered: chrome.sheetModel.reveal(chrome.row.path)
        }
        Controls.MenuItem {
            objectName: "copyItem"
            text: L10n.string("common.copy_path")
            onTriggered: CVSupport.copyPath(chrome.row.path)
        }
    }
}
