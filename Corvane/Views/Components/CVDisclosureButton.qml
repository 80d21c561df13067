// The control that opens and closes a disclosure: its content (the default property: chevron,
// icon, titles) on a focusable area. A click, Space or Return toggles it, Right opens and Left
// closes it, and each emits `toggled(open)` with the wanted state; a caller that owns `expanded`
// writes it there. The Menu key or Shift+F10 emits `contextMenuRequested`. Assistive technologies
// see a toggle button named `title` whose checked state is the open state, described as expanded
// or collapsed.
import QtQuick
import Corvane

Item {
    id: disclosure

    property string title
    property bool expanded: false
    property real cornerRadius: CVTheme.radiusSmall
    default property alias content: contentArea.data

    signal toggled(bool open)
    signal contextMenuRequested()

    function setOpen(open) {
        if (disclosure.enabled && open !== disclosure.expanded)
            disclosure.toggled(open)
    }

    activeFocusOnTab: true
    implicitWidth: contentArea.childrenRect.width
    implicitHeight: contentArea.childrenRect.height

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: L10n.string(expanded ? "a11y.expanded" : "a11y.collapsed")
    Accessible.checkable: true
    Accessible.checked: expanded
    Accessible.onPressAction: setOpen(!expanded)
    Accessible.onToggleAction: setOpen(!expanded)
    Keys.onSpacePressed: setOpen(!expanded)
    Keys.onReturnPressed: setOpen(!expanded)
    Keys.onEnterPressed: setOpen(!expanded)
    Keys.onRightPressed: setOpen(true)
    Keys.onLeftPressed: setOpen(false)
    Keys.onPressed: event => {
        if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
            disclosure.contextMenuRequested()
            event.accepted = true
        }
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    CVFocusRing {
        cornerRadius: disclosure.cornerRadius
    }

    MouseArea {
        anchors.fill: parent
        onClicked: disclosure.setOpen(!disclosure.expanded)
    }
}
