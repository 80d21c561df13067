// Arrow keys within a row, column or grid of items that a Repeater made: `move(from, step)` gives
// keyboard focus to the item `step` places on from index `from` and does nothing past either end,
// so focus never leaves the group; `focusAt(index)` gives it to one item (Home, End). An item
// whose focusable part lies inside it names that part in its `focusTarget` property. Both return
// whether focus moved.
import QtQuick

QtObject {
    required property Repeater repeater

    function focusAt(index) {
        const item = index >= 0 && index < repeater.count ? repeater.itemAt(index) : null
        if (!item)
            return false
        const target = item.focusTarget !== undefined ? item.focusTarget : item
        target.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    function move(from, step) {
        return step !== 0 && focusAt(from + step)
    }
}
