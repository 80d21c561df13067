// A context menu that the keyboard can open and leave: `popupFrom(item)` opens it under `item`
// with its first item highlighted, and closing it (Escape, a choice) gives focus back to `item`.
// Pointer menus open with the usual `popup()`.
import QtQuick
import QtQuick.Controls.Basic as Controls

Controls.Menu {
    id: menu

    // The item the keyboard opened the menu from, until it closes.
    property Item returnsFocusTo: null
    // Opens with its trailing edge under the item's, so it stays inside a right-aligned control's
    // card.
    property bool alignsTrailing: false

    function popupFrom(item) {
        menu.returnsFocusTo = item
        menu.popup(item, menu.alignsTrailing ? item.width - menu.width : 0, item.height)
        menu.currentIndex = 0
    }

    onClosed: {
        const item = menu.returnsFocusTo
        menu.returnsFocusTo = null
        if (item)
            item.forceActiveFocus(Qt.PopupFocusReason)
    }
}
