// One item of the cleanup preview: its checkbox with title, location and explanation lines, the
// paths button when it covers several paths, its status tag, its size and the reveal button; the
// paths listed below when opened; and a context menu to tick, reveal, preview or copy it. Items of
// risk skip can never be ticked here.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: itemRow

    required property var row
    required property CleanupPageModel model

    readonly property bool selectable: row.selectable
    readonly property var paths: row.paths
    readonly property bool pathsOpen: row.pathsExpanded && paths.length > 1
    readonly property color tagColour: CVTheme[row.tagColour] !== undefined ? CVTheme[row.tagColour]
                                                                            : CVTheme.tertiary

    implicitHeight: column.implicitHeight + 12 + (row.separator ? 1 : 0) + (row.last ? 12 : 0)

    Rectangle {
        width: parent.width
        height: parent.height - (itemRow.row.last ? 12 : 0)
        color: CVTheme.surface
        radius: itemRow.row.last ? 12 : 0
        Rectangle {
            visible: itemRow.row.last
            width: parent.width
            height: 12
            color: CVTheme.surface
        }
        CVRowHover {}
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: mouse => contextMenu.popup()
        }
    }

    Column {
        id: column
        x: 14
        y: 6
        width: parent.width - 28
        spacing: 4

        Row {
            id: mainLine
            width: parent.width
            spacing: 8

            CVCheckbox {
                id: checkbox
                objectName: "cleanup.item." + itemRow.row.itemID
                width: mainLine.width - x - trailing.width - 8
                title: itemRow.row.title
                isOn: itemRow.selectable && itemRow.row.selected
                enabled: itemRow.row.checkEnabled
                onToggled: on => itemRow.model.setItemSelected(itemRow.row.itemID, on)
                CleanupHelpTip { text: itemRow.row.path }

                Column {
                    width: checkbox.width - 36
                    spacing: 2
                    Text {
                        objectName: "itemTitle"
                        width: parent.width
                        text: itemRow.row.title
                        textFormat: Text.PlainText
                        maximumLineCount: itemRow.row.titleLines
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: CVTheme.label
                    }
                    Text {
                        width: parent.width
                        text: itemRow.row.location
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: 11
                        color: CVTheme.secondary
                        CVCopyPathMenu { path: itemRow.row.path }
                    }
                    Repeater {
                        model: [itemRow.row.refusal, itemRow.row.browserEffect]
                        Text {
                            required property string modelData
                            objectName: "itemExplanation"
                            visible: modelData !== ""
                            width: parent.width
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 10
                            color: CVTheme.tertiary
                        }
                    }
                    Text {
                        visible: itemRow.row.whatItIs !== ""
                        width: parent.width
                        text: itemRow.row.whatItIs
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 10
                        color: CVTheme.tertiary
                    }
                }
            }

            Row {
                id: trailing
                spacing: 8
                topPadding: 2

                Text {
                    objectName: "pathsButton"
                    visible: itemRow.paths.length >= 2
                    text: L10n.format("cleanup.paths_count", [itemRow.paths.length])
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: CVTheme.accent
                    MouseArea {
                        anchors.fill: parent
                        onClicked: itemRow.model.toggleItemPaths(itemRow.row.itemID)
                    }
                    CleanupHelpTip { text: L10n.string("cleanup.paths_expand_help") }
                }
                Rectangle {
                    objectName: "statusTag"
                    width: tagText.implicitWidth + 10
                    height: tagText.implicitHeight + 2
                    radius: height / 2
                    color: Qt.rgba(itemRow.tagColour.r, itemRow.tagColour.g, itemRow.tagColour.b, 0.12)
                    Text {
                        id: tagText
                        anchors.centerIn: parent
                        text: L10n.string(itemRow.row.tagKey)
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: itemRow.tagColour
                    }
                    CleanupHelpTip { text: itemRow.row.tagTip }
                }
                CVRowMeta {
                    text: itemRow.row.size
                    columnWidth: 76
                    emphasis: true
                }
                CVSymbol {
                    objectName: "cleanup.revealInFinder"
                    width: 14
                    height: 14
                    symbol: "folder"
                    size: 11
                    color: CVTheme.accent
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.format("diskmap.reveal_item", [itemRow.row.title])
                    MouseArea {
                        anchors.fill: parent
                        onClicked: itemRow.model.reveal(itemRow.row.path)
                    }
                    CleanupHelpTip { text: L10n.string("diskmap.reveal") + "\n" + itemRow.row.path }
                }
            }
        }

        Column {
            objectName: "itemPaths"
            visible: itemRow.pathsOpen
            x: 28
            width: parent.width - 28
            spacing: 2
            Repeater {
                model: itemRow.pathsOpen ? itemRow.paths : []
                Text {
                    required property string modelData
                    width: parent.width
                    text: modelData
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 10
                    font.family: "monospace"
                    color: CVTheme.secondary
                    CVCopyPathMenu { path: modelData }
                }
            }
        }
    }

    CVRowSeparator {
        visible: itemRow.row.separator
        anchors.bottom: parent.bottom
        anchors.bottomMargin: itemRow.row.last ? 12 : 0
        width: parent.width
        leading: 36
    }

    Controls.Menu {
        id: contextMenu
        objectName: "itemContextMenu"

        Controls.MenuItem {
            text: L10n.string("context.toggle_select")
            visible: itemRow.selectable && itemRow.model.canEditSelection
            height: visible ? implicitHeight : 0
            onTriggered: itemRow.model.setItemSelected(itemRow.row.itemID, !itemRow.row.selected)
        }
        Controls.MenuItem {
            text: L10n.string("diskmap.reveal")
            onTriggered: itemRow.model.reveal(itemRow.row.path)
        }
        Controls.MenuItem {
            text: L10n.string("context.quick_look")
            visible: contextMenu.opened && itemRow.model.pathExists(itemRow.row.path)
            height: visible ? implicitHeight : 0
            onTriggered: itemRow.model.showQuickLook(itemRow.row.path)
        }
        Controls.MenuSeparator {}
        Controls.MenuItem {
            text: L10n.string("common.copy_path")
            onTriggered: CVSupport.copyPath(itemRow.row.path)
        }
    }
}
