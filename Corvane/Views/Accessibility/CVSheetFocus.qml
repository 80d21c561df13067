// The keyboard focus of a sheet or popup: when it opens, the focus moves from where it was to its
// first useful control (`first`, else its first Tab stop); when it closes, the focus goes back
// to the control it came from, or, when that control is gone, to the first control of `fallback`.
// The popup's own node, where the focus first lands, reads as its content does. Declared beside
// the popup, not in it: a popup sizes itself by its one content child.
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
    // The control that last had the focus while the popup was closed: the button that opens a
    // sheet may be disabled by the very change that opens it, before the sheet hears of it.
    property Item lastControl: null

    function restore() {
        const previous = sheetFocus.returnTo
        sheetFocus.returnTo = null
        CVFocus.restore(previous, sheetFocus.fallback)
    }

    visible: false
    Accessible.ignored: true

    Connections {
        target: sheetFocus.Window
        enabled: !sheetFocus.popup.visible
        function onActiveFocusItemChanged() {
            if (!CVFocus.isLost(sheetFocus))
                sheetFocus.lastControl = sheetFocus.Window.activeFocusItem
        }
    }

    Connections {
        target: sheetFocus.popup
        function onAboutToShow() {
            sheetFocus.returnTo = CVFocus.isLost(sheetFocus) ? sheetFocus.lastControl
                                                              : CVFocus.focusedItem(sheetFocus)
        }
        function onOpened() {
            CVFocus.place(sheetFocus.popup.contentItem, sheetFocus.first)
        }
        // Once what closed the sheet has settled, so the control it came from is enabled again.
        function onClosed() {
            CVLater.call(sheetFocus.restore)
        }
    }

    // The popup's own node reads as its content's dialog: the content item itself, or, when the
    // popup keeps its own, the one child placed in it. Nothing else is asked for its accessible
    // properties, as asking gives a text an empty name of its own.
    readonly property Item namedContent: {
        const content = sheetFocus.popup.contentItem
        if (!content)
            return null
        if (content.Accessible.role === Accessible.Dialog)
            return content
        const children = sheetFocus.popup.contentChildren
        return children.length === 1 ? children[0] : null
    }
    CVPopupName {
        popup: sheetFocus.popup
        name: sheetFocus.namedContent ? sheetFocus.namedContent.Accessible.name : ""
        description: sheetFocus.namedContent ? sheetFocus.namedContent.Accessible.description : ""
    }

    Component.onCompleted: {
        if (!CVFocus.isLost(sheetFocus))
            sheetFocus.lastControl = CVFocus.focusedItem(sheetFocus)
    }
}
