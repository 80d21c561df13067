// The capsule-shaped tab switcher. `tabs` is a list of {id, title} in display order, each with an
// optional `symbol` shown before its title (titles are shown unchanged); `selection` is the caller's selected id. Choosing a tab (click, Space or
// Return, or a left or right arrow while a tab has keyboard focus) emits `activated(id)`; a caller
// that owns the selection writes it there and keeps its binding, and when nobody does, the
// switcher sets `selection` itself. The arrows move focus and selection together, one tab at a
// time, and stop at both ends.
pragma ComponentBehavior: Bound

import QtQuick
import Corvane

FocusScope {
    id: switcher

    property var tabs: []
    property var selection
    property bool reduceMotion: CVTheme.reduceMotion

    // The id of the tab under the pointer, or null.
    property var hoveredTab: null
    // The id of the tab with keyboard focus, or null.
    readonly property var focusedTab: focusedIndex >= 0 && focusedIndex < tabs.length
                                      ? tabs[focusedIndex].id : null
    property int focusedIndex: -1

    signal activated(var id)

    implicitWidth: row.implicitWidth + 2 * CVTheme.spacingTight
    implicitHeight: row.implicitHeight + 2 * CVTheme.spacingTight

    Accessible.role: Accessible.PageTabList

    function select(id) {
        switcher.activated(id)
        if (switcher.selection !== id)
            switcher.selection = id
    }

    // The button of tab `id`, or null.
    function tabItem(id) {
        const index = switcher.tabs.findIndex(tab => tab.id === id)
        return index >= 0 ? buttons.itemAt(index) : null
    }

    function insideCapsule(x, y, width, height) {
        const radius = height / 2
        const centreX = Math.max(radius, Math.min(width - radius, x))
        return (x - centreX) * (x - centreX) + (y - radius) * (y - radius) <= radius * radius
    }

    // A later entry on a neighbouring tab is never undone by this tab's exit.
    function hoverEntered(id) { switcher.hoveredTab = id }
    function hoverExited(id) {
        if (switcher.hoveredTab === id)
            switcher.hoveredTab = null
    }

    // Left and right from the focused tab, clamped to the ends; up and down do nothing.
    function moveFocus(step) {
        const index = switcher.tabs.findIndex(tab => tab.id === switcher.focusedTab)
        if (switcher.focusedTab === null || index < 0)
            return
        const target = Math.max(0, Math.min(switcher.tabs.length - 1, index + step))
        switcher.select(switcher.tabs[target].id)
        const button = buttons.itemAt(target)
        if (button)
            button.forceActiveFocus(Qt.TabFocusReason)
    }

    Keys.onLeftPressed: moveFocus(-1)
    Keys.onRightPressed: moveFocus(1)
    Keys.onUpPressed: {}
    Keys.onDownPressed: {}

    Rectangle {
        objectName: "tabsContainer"
        anchors.fill: parent
        radius: height / 2
        color: CVTheme.surfaceInset
        border.width: CVTheme.hairline
        border.color: CVTheme.subtleBorder
    }

    Row {
        id: row
        x: CVTheme.spacingTight
        y: CVTheme.spacingTight
        spacing: CVTheme.spacingHairline

        Repeater {
            id: buttons
            model: switcher.tabs
            delegate: Item {
                id: tab

                required property var modelData
                required property int index
                readonly property var tabId: modelData.id
                readonly property bool selected: switcher.selection === tabId
                readonly property bool hovered: switcher.hoveredTab === tabId && !selected
                readonly property bool focused: activeFocus

                objectName: "tab_" + index
                implicitWidth: label.implicitWidth + 26  // 13 either side, between the spacing tokens
                implicitHeight: Math.max(32, label.implicitHeight)
                width: implicitWidth
                height: implicitHeight
                activeFocusOnTab: true

                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                Accessible.selectable: true
                Accessible.selected: selected
                Accessible.onPressAction: switcher.select(tabId)

                onActiveFocusChanged: {
                    if (activeFocus)
                        switcher.focusedIndex = index
                    else if (switcher.focusedIndex === index)
                        switcher.focusedIndex = -1
                }
                Keys.onSpacePressed: switcher.select(tabId)
                Keys.onReturnPressed: switcher.select(tabId)
                Keys.onEnterPressed: switcher.select(tabId)

                // Hover fill of a tab that is not selected.
                Rectangle {
                    objectName: "hoverFill"
                    anchors.fill: parent
                    radius: height / 2
                    color: CVTheme.label
                    opacity: tab.hovered ? 0.06 : 0
                    Behavior on opacity {
                        enabled: !switcher.reduceMotion
                        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
                    }
                }

                // The selection pill: the opaque surface with a hairline, whatever the contrast
                // and transparency settings (there is no glass material to fall back from).
                Rectangle {
                    objectName: "selectionSurface"
                    anchors.fill: parent
                    visible: tab.selected
                    radius: height / 2
                    color: CVTheme.surface
                    border.width: CVTheme.hairline
                    border.color: CVTheme.subtleBorder
                }

                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: CVTheme.spacingSnug

                    CVSymbol {
                        objectName: "tabSymbol"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: (tab.modelData.symbol || "") !== ""
                        symbol: tab.modelData.symbol || ""
                        size: 11.5
                        weight: tab.selected ? Font.DemiBold : Font.Medium
                        color: tab.selected ? CVTheme.label : CVTheme.secondary
                        Accessible.ignored: true
                    }

                    Text {
                        id: title
                        objectName: "tabTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: tab.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontBody
                        font.weight: tab.selected ? Font.DemiBold : Font.Normal
                        color: tab.selected ? CVTheme.label : CVTheme.secondary
                        Accessible.ignored: true
                    }
                }

                CVFocusRing {
                    outset: 0
                    cornerRadius: height / 2
                    opacity: 1
                }

                // The whole capsule takes the click, padding included; its rounded ends' corners
                // do not.
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: switcher.hoverEntered(tab.tabId)
                    onExited: switcher.hoverExited(tab.tabId)
                    onPressed: mouse => mouse.accepted = switcher.insideCapsule(mouse.x, mouse.y,
                                                                               width, height)
                    onClicked: switcher.select(tab.tabId)
                }
            }
        }
    }
}
