// The context menu that copies a file system path: put it inside the row or text that stands for
// the item. A secondary click there opens one item, "common.copy_path", which replaces the
// clipboard's whole content with `path` as plain text. It also takes keyboard focus in reading
// order, with the accent ring: Space, Return, the Menu key or Shift+F10 open the menu there. Where
// a row's own focusable control already offers the copy, set `activeFocusOnTab` to false.
import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

MouseArea {
    id: area

    property string path
    readonly property alias menu: menu

    function copy() {
        CVSupport.copyPath(area.path)
    }

    function openBelow() {
        menu.popupFrom(area)
    }

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    onClicked: mouse => menu.popup(area, mouse.x, mouse.y)
    activeFocusOnTab: true

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: L10n.string("common.copy_path")
    Accessible.description: path
    Accessible.onPressAction: area.openBelow()
    Keys.onSpacePressed: area.openBelow()
    Keys.onReturnPressed: area.openBelow()
    Keys.onEnterPressed: area.openBelow()
    Keys.onPressed: event => {
        if (CVSupport.isContextMenuKey(event.key, event.modifiers)) {
            area.openBelow()
            event.accepted = true
        }
    }

    CVFocusRing {
        cornerRadius: CVTheme.radiusSmall
    }

    CVContextMenu {
        id: menu
        objectName: "copyPathMenu"
        padding: CVTheme.spacingTight

        background: Rectangle {
            implicitWidth: 180
            radius: CVTheme.radiusControl
            color: CVTheme.surface
            border.width: CVTheme.hairline
            border.color: CVTheme.border
        }

        Controls.MenuItem {
            id: item
            objectName: "copyPathItem"
            text: L10n.string("common.copy_path")
            onTriggered: area.copy()

            contentItem: Row {
                spacing: CVTheme.spacingStandard
                leftPadding: CVTheme.spacingCompact

                CVSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "doc.on.doc"
                    color: item.highlighted ? "white" : CVTheme.label
                    size: 12
                    Accessible.ignored: true
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.text
                    textFormat: Text.PlainText
                    font.pixelSize: CVTheme.fontBody
                    font.weight: CVTheme.weightBody
                    color: item.highlighted ? "white" : CVTheme.label
                    Accessible.ignored: true
                }
            }

            background: Rectangle {
                implicitHeight: 24
                radius: CVTheme.radiusSmall
                color: item.highlighted ? CVTheme.accent : "transparent"
            }
        }
    }
}
