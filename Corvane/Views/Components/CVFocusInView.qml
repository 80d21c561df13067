// Keeps the keyboard focus in sight in a scrolling view: put it inside `flickable`'s page. Each
// time focus moves to an item in the flickable's content, the content scrolls the least distance
// that shows the item whole with `margin` around it (an item taller or wider than the view is
// brought to its top or leading edge), and again when the view is resized. It scrolls at once:
// focus moves as fast as keys repeat.
import QtQuick
import Corvane

Item {
    id: follower

    required property Flickable flickable
    property real margin: CVTheme.spacingRelaxed
    readonly property Item focusItem: Window.activeFocusItem

    onFocusItemChanged: reveal(focusItem)

    Connections {
        target: follower.flickable
        function onWidthChanged() { follower.reveal(follower.focusItem) }
        function onHeightChanged() { follower.reveal(follower.focusItem) }
    }

    function inContent(item) {
        for (let node = item; node; node = node.parent) {
            if (node === follower.flickable.contentItem)
                return true
        }
        return false
    }

    // The content position along one axis that shows [start, end] in a view of `size`. Where
    // the item would show from the very start (or end) of the content too, it goes all the way,
    // so the headings around it come along.
    function shown(position, start, end, size, extent) {
        const limit = Math.max(0, extent - size)
        const margin = follower.margin
        let target = position
        if (end - start + 2 * margin > size || start - margin < position)
            target = end + margin <= size ? 0 : start - margin
        else if (end + margin > position + size)
            target = start - margin >= limit ? limit : end + margin - size
        return Math.max(0, Math.min(limit, target))
    }

    function reveal(item) {
        const view = follower.flickable
        if (!item || !view || !inContent(item))
            return
        const box = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
        view.contentY = shown(view.contentY, box.y, box.y + box.height, view.height,
                              view.contentHeight)
        view.contentX = shown(view.contentX, box.x, box.x + box.width, view.width,
                              view.contentWidth)
    }
}
