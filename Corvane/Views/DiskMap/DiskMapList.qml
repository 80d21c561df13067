// The list mode: the current folder's children up to the display limit, each with its swatch,
// name, size and reveal button; the unaccounted space; the empty note; and "more". A row's name
// takes the keyboard: Return opens a folder or selects a file, Space previews, Up and Down move
// between rows; the rows made anew for a selection keep the focus on the same row.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

Rectangle {
    id: list

    required property DiskMapPageModel model
    readonly property diskMapListExtras extras: model.listExtras

    function focusFirstRow() { view.focusName("") }

    radius: CVTheme.radiusSheet
    color: CVTheme.surface
    border.width: CVTheme.hairline
    border.color: CVTheme.subtleBorder
    clip: true

    ListView {
        id: view
        objectName: "diskmap.listView"
        anchors.fill: parent
        anchors.margins: CVTheme.spacingStandard
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            Accessible.name: L10n.string("diskmap.list_mode")
        }

        // New rows of the same folder (a selection, more rows) keep the reading position; another
        // folder starts at the top.
        property string shownFolder
        function takeRows() {
            const folder = list.model ? list.model.currentPath : ""
            const kept = folder === shownFolder ? contentY : null
            const focused = view.focusedPath()
            model = list.model ? list.model.listRows : []
            shownFolder = folder
            if (kept !== null) {
                forceLayout()
                contentY = kept
                returnToBounds()
            }
            if (focused !== "")
                view.focusName(focused)
        }
        function focusedPath() {
            for (let node = Window.activeFocusItem; node; node = node.parent) {
                if (node.rowPath !== undefined && node.parent === view.contentItem)
                    return node.rowPath
            }
            return ""
        }
        // Focus on the row of `path`, else (another folder) on the first row.
        function focusName(path) {
            const rows = view.model || []
            let index = rows.findIndex(row => row.path === path)
            if (index < 0)
                index = 0
            if (index >= rows.length)
                return
            view.positionViewAtIndex(index, ListView.Contain)
            const row = view.itemAtIndex(index)
            if (row)
                row.nameButton.forceActiveFocus(Qt.TabFocusReason)
        }
        Keys.onUpPressed: event => { event.accepted = navigation.move(-1) }
        Keys.onDownPressed: event => { event.accepted = navigation.move(1) }
        CVListNavigation {
            id: navigation
            list: view
        }
        Component.onCompleted: takeRows()
        Connections {
            target: list.model
            function onListChanged() { view.takeRows() }
        }

        delegate: Rectangle {
            id: row
            required property diskMapListRow modelData
            width: ListView.view.width
            height: 30
            radius: CVTheme.radiusChip
            color: modelData.selected ? CVTheme.surfaceSelected : "transparent"
            objectName: "row:" + modelData.path
            readonly property string rowPath: modelData.path
            readonly property alias nameButton: nameButton
            function open() {
                if (row.modelData.isDirectory)
                    list.model.openPath(row.modelData.path)
                else
                    list.model.selectPath(row.modelData.path)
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
                        list.model.selectPath(row.modelData.path)
                        list.model.previewCurrent()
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
                    onClicked: list.model.reveal(row.modelData.path)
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
                                                   && list.model.pathExists(row.modelData.path)
                    visible: row.modelData.isDirectory || exists
                    height: visible ? implicitHeight : 0
                    text: row.modelData.isDirectory
                          ? L10n.format("diskmap.open_folder", [row.modelData.name])
                          : L10n.string("context.quick_look")
                    onTriggered: row.modelData.isDirectory ? list.model.openPath(row.modelData.path)
                                                           : list.model.showQuickLook(row.modelData.path)
                }
                Controls.MenuItem {
                    text: L10n.string("diskmap.reveal")
                    onTriggered: list.model.reveal(row.modelData.path)
                }
                Controls.MenuSeparator {}
                Controls.MenuItem {
                    text: L10n.string("common.copy_path")
                    onTriggered: CVSupport.copyPath(row.modelData.path)
                }
            }
        }

        footer: Column {
            width: ListView.view ? ListView.view.width : 0
            spacing: CVTheme.spacingCompact

            Row {
                objectName: "diskmap.unaccountedRow"
                visible: list.extras.showsUnaccounted
                height: visible ? 30 : 0
                x: 6
                spacing: CVTheme.spacingMedium
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 24
                    radius: CVTheme.radiusBar
                    color: list.extras.unaccountedSwatch
                }
                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "lock.doc"
                    size: 12
                    color: CVTheme.secondary
                }
                CVPlainButton {
                    objectName: "diskmap.unaccountedInfo"
                    anchors.verticalCenter: parent.verticalCenter
                    width: unaccountedTitle.implicitWidth
                    height: 24
                    title: unaccountedTitle.text
                    help: L10n.string("diskmap.about")
                    onClicked: list.model.showsInfo = true
                    Text {
                        id: unaccountedTitle
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.string("diskmap.unaccounted_space")
                        color: CVTheme.label
                        font.pixelSize: CVTheme.fontBody
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: list.extras.unaccountedText
                    color: CVTheme.secondary
                    font.pixelSize: CVTheme.fontCallout
                }
            }
            Text {
                textFormat: Text.PlainText
                visible: list.extras.emptyText !== ""
                x: 6
                text: list.extras.emptyText
                color: CVTheme.secondary
                font.pixelSize: CVTheme.fontCallout
            }
            CVButton {
                objectName: "diskmap.more"
                visible: list.extras.showsMore
                x: 6
                title: L10n.string("diskmap.more")
                onClicked: list.model.showMore()
            }
        }
    }
}
