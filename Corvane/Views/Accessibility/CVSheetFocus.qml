// The keyboard focus of a sheet or popup: when it opens, the focus moves from where it was to its
// first useful control (`first`, else its first Tab stop); when it closes, the focus goes back
// where it came from, or, when that control is gone, to the first control of `fallback`.
// Declared beside the popup, not in it: a popup sizes itself by its one content child.
import QtQuick
import Corvane

Item {
    id: sheetFocus

    // A Popup (or a Dialog).
    required property var popup
    property Item first: null
    property Item fallback: null
    // Where the focus was when the popup began to open.
    property Item returnTo: null

    visible: false
    Accessible.ignored: true

    Connections {
        target: sheetFocus.popup
        function onAboutToShow() {
            // The popup's own items may join the window only as it opens: ask its parent.
            const anchor = sheetFocus.popup.parent ? sheetFocus.popup.parent : sheetFocus
            sheetFocus.returnTo = CVFocus.isLost(anchor) ? null : CVFocus.focusedItem(anchor)
        }
        function onOpened() {
            CVFocus.place(sheetFocus.popup.contentItem, sheetFocus.first)
        }
        function onClosed() {
            const previous = sheetFocus.returnTo
            sheetFocus.returnTo = null
            CVFocus.restore(previous, sheetFocus.fallback)
        }
    }
}
