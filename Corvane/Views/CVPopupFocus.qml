// The keyboard focus of a dialog: put it inside `popup`. When the popup opens, focus goes to
// `initial`; when it closes, focus goes back to the item that had it before, if that item is
// still shown, so the keyboard carries on where it was. The popup itself takes focus (`focus:
// true`), which keeps Tab inside it and lets Escape reach it.
import QtQuick
import QtQuick.Templates as T

Item {
    id: keeper

    required property T.Popup popup
    property Item initial: null
    // The item that had focus when the popup began to open, until it closes.
    property Item returnsTo: null

    width: 0
    height: 0

    Connections {
        target: keeper.popup

        function onAboutToShow() {
            const focused = keeper.popup.parent ? keeper.popup.parent.Window.activeFocusItem : null
            keeper.returnsTo = focused
        }
        function onOpened() {
            if (keeper.initial)
                keeper.initial.forceActiveFocus(Qt.PopupFocusReason)
        }
        function onClosed() {
            const item = keeper.returnsTo
            keeper.returnsTo = null
            if (item && item.visible && item.Window.window)
                item.forceActiveFocus(Qt.PopupFocusReason)
        }
    }
}
