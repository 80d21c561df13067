// The list mode's rows of the current folder. New rows of the same folder (a selection, more
// rows) keep the reading position and the focused row; another folder starts at the top. Up and
// Down move between rows.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

ListView {
    id: view

    required property DiskMapPageModel pageModel

    objectName: "diskmap.listView"
    Controls.ScrollBar.vertical: Controls.ScrollBar {
        Accessible.name: L10n.string("diskmap.list_mode")
    }

    property string shownFolder
    function takeRows() {
        const folder = view.pageModel.currentPath
        const kept = folder === shownFolder ? contentY : null
        const focused = view.focusedPath()
        model = view.pageModel.listRows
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
        target: view.pageModel
        function onListChanged() { view.takeRows() }
    }

    delegate: DiskMapListRow {
        pageModel: view.pageModel
    }
}
