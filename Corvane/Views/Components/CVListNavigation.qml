// Up and Down through the rows of a list whose rows hold focusable controls: put it inside the
// list and call `move(-1)` or `move(1)` from the list's Up and Down keys. Focus goes to the first
// focusable control of the nearest row above or below that has one (rows without, such as notes,
// are passed over), and the list scrolls that row into view; rows not yet made are made on the
// way. Returns whether focus moved. It also keeps Tab in reading order: Tab follows the order of
// the rows among their siblings, which is the order the list made them in, so rows made later (a
// category opened, the list scrolled) would come after every row made before them.
import QtQuick
import Corvane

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

    function restack() {
        if (!navigation.list)
            return
        // The rows that exist are a run of consecutive indexes.
        const rows = []
        for (let index = 0; index < navigation.list.count; ++index) {
            const row = navigation.list.itemAtIndex(index)
            if (row)
                rows.push(row)
            else if (rows.length > 0)
                break
        }
        CVSupport.stackInOrder(rows)
    }

    Connections {
        target: navigation.list.contentItem
        function onChildrenChanged() { CVLater.call(navigation.restack) }
    }
    Connections {
        target: navigation.list
        function onCountChanged() { CVLater.call(navigation.restack) }
    }
}
