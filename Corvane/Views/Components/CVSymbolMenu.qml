// A context menu of `entries`, each {item, title, symbol} or {item: "divider"}, drawn in the
// theme's colours; an entry with `enabled: false` is a line that cannot be chosen, one with
// `checked` reads as a checkable entry in that state. Choosing one emits `chosen(entry)`. Items
// are named "menu_<item>".
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

CVContextMenu {
    id: symbolMenu

    property var entries: []

    signal chosen(var entry)

    padding: CVTheme.spacingTight

    background: Rectangle {
        implicitWidth: 200
        radius: CVTheme.radiusControl
        color: CVTheme.surface
        border.width: CVTheme.hairline
        border.color: CVTheme.border
    }

    Instantiator {
        model: symbolMenu.entries
        delegate: Controls.MenuItem {
            id: menuItem
            required property var modelData
            readonly property var entry: modelData
            objectName: "menu_" + entry.item
            readonly property bool divider: entry.item === "divider"
            text: entry.title || ""
            enabled: !divider && entry.enabled !== false
            // The entry's own state, which Qt hands to assistive technologies; a choice never
            // flips it, and no toolkit indicator is drawn.
            checkable: entry.checked !== undefined
            checked: entry.checked === true
            onToggled: checked = Qt.binding(() => menuItem.entry.checked === true)
            indicator: null
            Accessible.ignored: divider
            Accessible.name: text
            Accessible.checkable: checkable
            Accessible.checked: checked
            height: divider ? 9 : implicitHeight
            // Closed first: a choice that rebuilds `entries` removes this item before the
            // menu's own closing would run.
            onTriggered: {
                symbolMenu.close()
                symbolMenu.chosen(entry)
            }

            contentItem: Item {
                implicitHeight: menuItem.divider ? 1 : 24
                Rectangle {
                    visible: menuItem.divider
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: CVTheme.hairline
                    color: CVTheme.separator
                }
                Row {
                    visible: !menuItem.divider
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: CVTheme.spacingStandard
                    leftPadding: CVTheme.spacingCompact
                    CVSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: menuItem.entry.symbol || ""
                        color: menuItem.highlighted ? "white" : CVTheme.label
                        size: 12
                        Accessible.ignored: true
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: menuItem.text
                        textFormat: Text.PlainText
                        font.pixelSize: CVTheme.fontBody
                        font.weight: CVTheme.weightBody
                        color: menuItem.highlighted ? "white"
                             : menuItem.enabled ? CVTheme.label : CVTheme.secondary
                        Accessible.ignored: true
                    }
                }
            }

            background: Rectangle {
                implicitHeight: menuItem.divider ? 9 : 24
                radius: CVTheme.radiusSmall
                color: menuItem.highlighted && !menuItem.divider ? CVTheme.accent
                                                                 : "transparent"
            }
        }
        onObjectAdded: (index, object) => symbolMenu.insertItem(index, object)
        onObjectRemoved: (index, object) => symbolMenu.removeItem(object)
    }
}
