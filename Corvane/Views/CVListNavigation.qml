// Up and Down through the rows of a list whose rows hold focusable controls: put it inside the
// list and call `move(-1)` or `move(1)` from the list's Up and Down keys. Focus goes to the first
// focusable control of the nearest row above or below that has one (rows without, such as notes,
// are passed over), and the list scrolls that row into view; rows not yet made are made on the
// way. Returns whether focus moved.
import QtQuick

Item {
    id: navigation

    required property ListView list

    function contains(row, item) {
        for (let node = item; node; node = node.parent) {
            if (node === row)
                return true
        }
        return false
    }

    function move(step) {
        const focused = Window.activeFocusItem
        if (!focused || !contains(navigation.list.contentItem, focused))
            return false
        const point = focused.mapToItem(navigation.list.contentItem, 1, 1)
        const index = navigation.list.indexAt(point.x, point.y)
        if (index < 0)
            return false
        for (let next = index + step; next >= 0 && next < navigation.list.count; next += step) {
            navigation.list.positionViewAtIndex(next, ListView.Contain)
            const row = navigation.list.itemAtIndex(next)
            const target = row ? row.nextItemInFocusChain(true) : null
            if (target && contains(row, target)) {
                target.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
        }
        return false
    }
}
