// The keyboard focus around the chat panel: when the panel appears it keeps where the focus was
// and moves it to the panel's first useful control; when the chat closes it gives the focus back
// there (to the pet when that control is gone), and after a collapse it puts it on the pill, so
// the keyboard never ends up on nothing. It moves the focus only when the panel took it with it.
import QtQuick
import Corvane

QtObject {
    id: chatFocus

    // Where the focus was before the panel opened.
    property Item returnTo: null
    // The control the focus falls back to (the pet), and the pill after a collapse.
    property Item fallback: null
    property Item pill: null

    // The panel appeared: remembers the focus unless it was lost (the pill that opened the panel
    // went with its focus; what the focus had before stays remembered).
    function panelAppeared(panel, first) {
        if (!CVFocus.isLost(panel) && !CVFocus.holdsFocus(panel))
            chatFocus.returnTo = CVFocus.focusedItem(panel)
        CVFocus.place(panel, first)
    }

    // The panel went; `collapsed` when the pill took its place.
    function panelLeft(anyItem, collapsed) {
        if (!CVFocus.isLost(anyItem))
            return
        if (collapsed && CVFocus.place(chatFocus.pill, chatFocus.pill))
            return
        const previous = chatFocus.returnTo
        chatFocus.returnTo = null
        CVFocus.restore(previous, chatFocus.fallback)
    }
}
