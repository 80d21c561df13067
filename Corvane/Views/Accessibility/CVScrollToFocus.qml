// Keeps the control with the keyboard focus in view inside `flickable`: when the focus moves to an
// item in its content (by Tab, arrows or focus placement), the flickable scrolls just enough to
// show it with `margin` around it. Declared next to or inside the flickable it serves.
import QtQuick

Item {
    id: follower

    required property Flickable flickable
    property real margin: 12

    function holds(item) {
        for (let node = item; node; node = node.parent) {
            if (node === follower.flickable.contentItem)
                return true
        }
        return false
    }

    function reveal(item) {
        const view = follower.flickable
        if (!item || !view || !follower.holds(item))
            return
        const top = item.mapToItem(view.contentItem, 0, 0).y
        const bottom = top + item.height
        const limit = Math.max(0, view.contentHeight - view.height)
        if (top - follower.margin < view.contentY)
            view.contentY = Math.max(0, top - follower.margin)
        else if (bottom + follower.margin > view.contentY + view.height)
            view.contentY = Math.min(limit, Math.max(0, bottom + follower.margin - view.height))
    }

    visible: false
    Accessible.ignored: true

    Connections {
        target: follower.Window
        function onActiveFocusItemChanged() {
            follower.reveal(follower.Window.activeFocusItem)
        }
    }
}
