// One child of the list mode's folder: its swatch, its name (which takes the keyboard: Return
// opens a folder or selects a file, Space previews, the menu key opens its menu), its size and
// its reveal button.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: row
    required property diskMapListRow modelData
    required property DiskMapPageModel pageModel
    width: ListView.view.width
    height: 30
    radius: CVTheme.radiusChip
    color: modelData.selected ? CVTheme.surfaceSelected : "transparent"
    objectName: "row:" + modelData.path
    readonly property string rowPath: modelData.path
    readonly property alias nameButton: nameButton
    function open() {
        if (row.modelData.isDirectory)
            row.pageModel.openPath(row.modelData.path)
        else
            row.pageModel.selectPath(row.modelData.path)
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: CVTheme.spacingCompact
        anchors.rightMargin: CVTheme.spacingCompact
        spacing: CVTheme.spacingMedium

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 24
            radius: CVTheme.radiusBar
            color: row.modelData.swatch
            Accessible.ignored: true
        }
        Item {
            id: nameButton
            objectName: "diskmap.rowName"
            width: parent.width - 17 - sizeText.width - reveal.width - 30
            height: parent.height
            activeFocusOnTab: true
            Keys.onReturnPressed: row.open()
            Keys.onEnterPressed: row.open()
            Keys.onSpacePressed: {
                row.pageModel.selectPath(row.modelData.path)
                row.pageModel.previewCurrent()
            }
            Keys.onPressed: event => {
                if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
                    menu.popup(nameButton, 0, nameButton.height)
                    event.accepted = true
                }
            }
            CVFocusRing {
                outset: -1
                cornerRadius: 5 // the row's radiusChip less the ring's 1-pixel inset
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 7 // between the symbol and the name; no spacing token is 7
                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: row.modelData.symbol
                    size: 12
                    color: CVTheme.secondary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 40)
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: CVTheme.label
                    font.pixelSize: CVTheme.fontBody
                }
                CVSymbol {
                    visible: row.modelData.isDirectory
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.right"
                    size: 9
                    color: CVTheme.secondary
                }
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                hoverEnabled: true
                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton)
                        menu.popup()
                    else
                        row.open()
                }
                Controls.ToolTip.visible: containsMouse
                Controls.ToolTip.delay: 700
                Controls.ToolTip.text: row.modelData.path
            }
            Accessible.role: Accessible.Button
            Accessible.name: row.modelData.name + ", " + row.modelData.sizeText
            Accessible.description: L10n.string(row.modelData.isDirectory ? "diskmap.hint.folder"
                                                                          : "diskmap.hint.item")
            Accessible.selectable: true
            Accessible.selected: row.modelData.selected
            Accessible.onPressAction: row.open()
        }
        Text {
            id: sizeText
            anchors.verticalCenter: parent.verticalCenter
            text: row.modelData.sizeText
            textFormat: Text.PlainText
            color: CVTheme.label
            font.pixelSize: CVTheme.fontCallout
        }
        CVPlainButton {
            id: reveal
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            title: row.modelData.revealLabel
            onClicked: row.pageModel.reveal(row.modelData.path)
            CVSymbol {
                anchors.centerIn: parent
                symbol: "folder"
                size: 12
                color: CVTheme.secondary
            }
        }
    }

    CVContextMenu {
        id: menu
        Controls.MenuItem {
            readonly property bool exists: menu.opened && !row.modelData.isDirectory
                                           && row.pageModel.pathExists(row.modelData.path)
            visible: row.modelData.isDirectory || exists
            height: visible ? implicitHeight : 0
            text: row.modelData.isDirectory
                  ? L10n.format("diskmap.open_folder", [row.modelData.name])
                  : L10n.string("context.quick_look")
            onTriggered: row.modelData.isDirectory ? row.pageModel.openPath(row.modelData.path)
                                                   : row.pageModel.showQuickLook(row.modelData.path)
        }
        Controls.MenuItem {
            text: L10n.string("diskmap.reveal")
            onTriggered: row.pageModel.reveal(row.modelData.path)
        }
        Controls.MenuSeparator {}
        Controls.MenuItem {
            text: L10n.string("common.copy_path")
            onTriggered: CVSupport.copyPath(row.modelData.path)
        }
    }
}
