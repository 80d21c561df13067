// The process list of the monitor panes: one row per element of `processes` ({name, detail,
// value} and, when `hasPID`, {pid}), in the given order, with a hairline between rows. The row
// of `highlightPID` is marked. A secondary click (or the Menu key on a focused row) opens the
// row's menu, built afresh: copy the name without identifiers; with one, reveal and open the
// application bundle, quit (the navigator asks first) and copy name and PID. Each row is a Tab
// stop read as its name and value; Up and Down (Home and End) move between the rows.
pragma ComponentBehavior: Bound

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

    CVFocusGroup {
        id: arrows
        repeater: rows
    }

    Repeater {
        id: rows
        // Kept by place, so a new snapshot refills the rows (and the focus stays).
        model: CVValueListModel {
            values: list.processes
        }
        delegate: Column {
            id: slot
            required property var entry
            required property int index
            readonly property Item focusTarget: rowItem
            width: list.width

            Item {
                id: rowItem
                objectName: "processRow_" + slot.index
                width: parent.width
                height: processRow.implicitHeight
                activeFocusOnTab: true
                Accessible.role: Accessible.ListItem
                Accessible.name: L10n.spokenList([slot.entry.name, slot.entry.value])
                Accessible.description: slot.entry.detail ?? ""
                Keys.onUpPressed: arrows.move(slot.index, -1)
                Keys.onDownPressed: arrows.move(slot.index, 1)
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                        arrows.focusAt(event.key === Qt.Key_Home ? 0 : rows.count - 1)
                        event.accepted = true
                        return
                    }
                    if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
                        list.openMenu(slot.entry, rowItem)
                        event.accepted = true
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    radius: CVTheme.radiusChip
                    color: list.hasPID && list.highlightPID !== null
                           && list.highlightPID === slot.entry.pid
                           ? CVTheme.surfaceSelected : "transparent"
                }

                CVRowHover {
                    cornerRadius: CVTheme.radiusChip
                }

                CVProcessRow {
                    id: processRow
                    x: CVTheme.spacingTight
                    width: parent.width - 2 * CVTheme.spacingTight
                    name: slot.entry.name
                    detail: slot.entry.detail
                    value: slot.entry.value
                }

                CVFocusRing {
                    cornerRadius: CVTheme.radiusChip
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: mouse => list.openMenu(slot.entry, rowItem, mouse.x, mouse.y)
                }
            }

            CVRowSeparator {
                width: parent.width
                leading: 38
                visible: slot.index < list.processes.length - 1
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
