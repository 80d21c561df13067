// The process list of the monitor panes: one row per element of `processes` ({name, detail,
// value} and, when `hasPID`, {pid}), in the given order, with a hairline between rows. The row
// of `highlightPID` is marked. A secondary click (or the Menu key on a focused row) opens the
// row's menu, built afresh: copy the name without identifiers; with one, reveal and open the
// application bundle, quit (the navigator asks first) and copy name and PID.
import QtQuick
import Corvane

Column {
    id: list

    property var processes: []
    property bool hasPID: true
    property var highlightPID: null
    readonly property alias menu: menu

    // The row the menu was opened for.
    property var menuRow: null
    property var menuEntries: []

    function openMenu(row, item, x, y) {
        list.menuRow = row
        list.menuEntries = MonitorProcessActions.menu(list.hasPID ? row.pid : undefined)
        if (x === undefined)
            menu.popupFrom(item)
        else
            menu.popup(item, x, y)
    }

    function choose(entry) {
        const row = list.menuRow
        if (!row)
            return
        switch (entry.item) {
        case "copyName":
            CVSupport.copyPath(row.name)
            break
        case "copyPID":
            CVSupport.copyPath(MonitorProcessActions.copyPIDText(row.name, row.pid))
            break
        default:
            MonitorProcessActions.trigger(entry.item, row.pid, row.name)
        }
    }

    Repeater {
        model: list.processes
        delegate: Column {
            id: entry
            required property var modelData
            required property int index
            width: list.width

            Item {
                id: rowItem
                objectName: "processRow_" + entry.index
                width: parent.width
                height: processRow.implicitHeight
                activeFocusOnTab: true
                Accessible.role: Accessible.ListItem
                Accessible.name: entry.modelData.name
                Keys.onPressed: event => {
                    if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
                        list.openMenu(entry.modelData, rowItem)
                        event.accepted = true
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: list.hasPID && list.highlightPID !== null
                           && list.highlightPID === entry.modelData.pid
                           ? CVTheme.surfaceSelected : "transparent"
                }

                CVRowHover {
                    cornerRadius: 6
                }

                CVProcessRow {
                    id: processRow
                    x: 4
                    width: parent.width - 8
                    name: entry.modelData.name
                    detail: entry.modelData.detail
                    value: entry.modelData.value
                }

                CVFocusRing {
                    cornerRadius: 6
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: mouse => list.openMenu(entry.modelData, rowItem, mouse.x, mouse.y)
                }
            }

            CVRowSeparator {
                width: parent.width
                leading: 38
                visible: entry.index < list.processes.length - 1
            }
        }
    }

    CVSymbolMenu {
        id: menu
        objectName: "processMenu"
        entries: list.menuEntries
        onChosen: entry => list.choose(entry)
    }
}
