// One item of the cleanup preview: its checkbox with title, location and explanation lines, the
// paths button when it covers several paths, its status tag, its size and the reveal button; the
// paths listed below when opened; and a context menu to tick, reveal, preview or copy it. Items of
// risk skip can never be ticked here.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Item {
    id: itemRow

    required property var row
    required property CleanupPageModel model

    readonly property alias contextMenu: contextMenu
    readonly property bool selectable: row.selectable
    readonly property var paths: row.paths
    readonly property bool pathsOpen: row.pathsExpanded && paths.length > 1
    readonly property color tagColour: {
        switch (row.tag.tone) {
        case CVTone.Success: return CVTheme.success
        case CVTone.Warning: return CVTheme.warning
        default: return CVTheme.tertiary
        }
    }
    // The row's vertical padding.
    readonly property real padding: CVTheme.spacingCompact
    // The card's end below the last item.
    readonly property real cardEnd: row.last ? CVTheme.radiusCard : 0

    implicitHeight: column.implicitHeight + 2 * padding + (row.separator ? 1 : 0) + cardEnd

    Rectangle {
        width: parent.width
        height: parent.height - itemRow.cardEnd
        color: CVTheme.surface
        radius: itemRow.cardEnd
        Rectangle {
            visible: itemRow.row.last
            width: parent.width
            height: CVTheme.radiusCard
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
        x: CVTheme.paddingRow
        y: itemRow.padding
        width: parent.width - 2 * CVTheme.paddingRow
        spacing: CVTheme.spacingTight

        Row {
            id: mainLine
            width: parent.width
            spacing: CVTheme.spacingStandard

            CVCheckbox {
                id: checkbox
                objectName: "cleanup.item." + itemRow.row.itemID
                width: mainLine.width - x - trailing.width - mainLine.spacing
                title: itemRow.row.title
                isOn: itemRow.row.checked
                enabled: itemRow.row.checkEnabled
                onToggled: on => itemRow.model.setItemSelected(itemRow.row.itemID, on)
                onContextMenuRequested: contextMenu.popupFrom(checkbox)
                // Where it is, how large and how safe, and what the row explains, as it shows them.
                Accessible.description: [itemRow.row.location, itemRow.row.sizeText,
                                         itemRow.row.tag.text, itemRow.row.refusal,
                                         itemRow.row.browserEffect, itemRow.row.whatItIs,
                                         itemRow.row.sizeNote]
                    .filter(text => text !== "").join(L10n.string("a11y.joiner"))
                CleanupHelpTip { text: itemRow.row.path }

                Column {
                    width: checkbox.width - 36
                    spacing: CVTheme.spacingHairline
                    Text {
                        objectName: "itemTitle"
                        width: parent.width
                        text: itemRow.row.title
                        textFormat: Text.PlainText
                        maximumLineCount: itemRow.row.titleLines
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontBody
                        font.weight: Font.Medium
                        color: CVTheme.label
                    }
                    Text {
                        objectName: "itemLocation"
                        width: parent.width
                        text: itemRow.row.location
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: CVTheme.fontSubheadline
                        font.weight: CVTheme.weightSubheadline
                        color: CVTheme.secondary
                        // The checkbox's context menu copies the path too.
                        CVCopyPathMenu {
                            path: itemRow.row.path
                            activeFocusOnTab: false
                        }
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
                            font.pixelSize: CVTheme.fontCaption
                            font.weight: CVTheme.weightCaption
                            color: CVTheme.tertiary
                        }
                    }
                    Text {
                        visible: itemRow.row.whatItIs !== ""
                        width: parent.width
                        text: itemRow.row.whatItIs
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: CVTheme.fontCaption
                        font.weight: CVTheme.weightCaption
                        color: CVTheme.tertiary
                    }
                    // Why the size is only a lower bound.
                    Text {
                        objectName: "itemSizeNote"
                        visible: itemRow.row.sizeNote !== ""
                        width: parent.width
                        text: itemRow.row.sizeNote
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: CVTheme.fontCaption
                        font.weight: CVTheme.weightCaption
                        color: CVTheme.tertiary
                    }
                }
            }

            Row {
                id: trailing
                spacing: CVTheme.spacingStandard
                topPadding: CVTheme.spacingHairline

                CVDisclosureButton {
                    id: pathsButton
                    objectName: "pathsButton"
                    visible: itemRow.paths.length >= 2
                    title: L10n.format("cleanup.paths_count", [itemRow.paths.length])
                    expanded: itemRow.pathsOpen
                    onToggled: itemRow.model.toggleItemPaths(itemRow.row.itemID)
                    onContextMenuRequested: contextMenu.popupFrom(pathsButton)
                    Text {
                        textFormat: Text.PlainText
                        text: pathsButton.title
                        font.pixelSize: CVTheme.fontCaption
                        font.weight: Font.DemiBold
                        color: CVTheme.accent
                        Accessible.ignored: true
                    }
                    CleanupHelpTip { text: L10n.string("cleanup.paths_expand_help") }
                }
                Rectangle {
                    objectName: "statusTag"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: itemRow.row.tag.text
                    Accessible.description: itemRow.row.tag.tip
                    width: tagText.implicitWidth + 2 * 5
                    height: tagText.implicitHeight + 2 * 1
                    radius: height / 2
                    color: Qt.rgba(itemRow.tagColour.r, itemRow.tagColour.g, itemRow.tagColour.b, 0.12)
                    Text {
                        id: tagText
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: itemRow.row.tag.text
                        font.pixelSize: CVTheme.fontCaption
                        font.weight: Font.DemiBold
                        color: itemRow.tagColour
                        Accessible.ignored: true
                    }
                    CleanupHelpTip { text: itemRow.row.tag.tip }
                }
                CVRowMeta {
                    text: itemRow.row.sizeText
                    columnWidth: 76
                    emphasis: true
                }
                CVPlainButton {
                    id: revealButton
                    objectName: "cleanup.revealInFinder"
                    width: 14
                    height: 14
                    title: L10n.format("diskmap.reveal_item", [itemRow.row.title])
                    onClicked: itemRow.model.reveal(itemRow.row.path)
                    onContextMenuRequested: contextMenu.popupFrom(revealButton)
                    CVSymbol {
                        width: 14
                        height: 14
                        symbol: "folder"
                        size: CVTheme.fontSubheadline
                        color: CVTheme.accent
                        Accessible.ignored: true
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
            spacing: CVTheme.spacingHairline
            Repeater {
                model: itemRow.pathsOpen ? itemRow.paths : []
                Text {
                    id: pathLine
                    required property string modelData
                    width: parent.width
                    text: modelData
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: CVTheme.fontCaption
                    font.weight: CVTheme.weightCaption
                    font.family: "monospace"
                    color: CVTheme.secondary
                    CVCopyPathMenu { path: pathLine.modelData }
                }
            }
        }
    }

    CVRowSeparator {
        visible: itemRow.row.separator
        anchors.bottom: parent.bottom
        anchors.bottomMargin: itemRow.cardEnd
        width: parent.width
        leading: 36
    }

    CVContextMenu {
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
